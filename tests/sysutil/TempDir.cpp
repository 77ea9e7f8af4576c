/*
 * Creates a scratch folder, either under the system temporary path with a name made from the
 * process id and a per-process counter, or at a given root. Any leftover contents are wiped before
 * the folder is created, and the whole tree is deleted when the object is destroyed. It also has
 * helpers that find the running program's folder and read or write whole files in binary mode.
 */
#include "TempDir.h"

#include "framework/String.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Deletes depth first, so each folder is already empty when RemoveDirectoryA reaches it; failures
// are ignored.
void RemoveAll(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = dir + "\\" + name;
            // Clears attributes such as read-only first, so the delete calls are not refused.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveAll(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    // Also runs when the folder never existed, so callers can use it to clear any path.
    RemoveDirectoryA(dir.c_str());
}

} // namespace

TempDir::TempDir() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static int serial = 0;
    std::ostringstream name;
    // For example, a base of "C:\Temp\" and process 1234 make "C:\Temp\nxsys1234_2" for the second
    // object; the counter keeps objects in one process apart.
    name << base << "nxsys" << GetCurrentProcessId() << "_" << ++serial;
    m_root = name.str();
    // Clears a folder left by an earlier run that had the same name.
    RemoveAll(m_root);
    CreateDirectoryA(m_root.c_str(), nullptr);
}

TempDir::TempDir(const std::string& root) : m_root(root) {
    RemoveAll(m_root);
    CreateDirectoryA(m_root.c_str(), nullptr);
}

TempDir::~TempDir() {
    RemoveAll(m_root);
}

std::string TempDir::Path(const std::string& name) const {
    return name.empty() ? m_root : m_root + "\\" + name;
}

std::string ProgramDirectory() {
    char path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    CString s(path, static_cast<int>(n));
    // Keeps everything up to and including the last backslash, dropping the executable's name.
    return s.Left(s.ReverseFind('\\') + 1).Str();
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
