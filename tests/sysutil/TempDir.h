// A fresh folder under the temporary directory, removed with everything in it at the end.
#pragma once
#include <windows.h>

#include <string>

class TempDir {
public:
    TempDir();
    // The folder root itself (its parent must exist).
    explicit TempDir(const std::string& root);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Path of name inside the folder (no trailing backslash for the folder itself).
    std::string Path(const std::string& name = std::string()) const;

private:
    std::string m_root;
};

// Folder of the running test program, with a trailing backslash.
std::string ProgramDirectory();
// Bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
