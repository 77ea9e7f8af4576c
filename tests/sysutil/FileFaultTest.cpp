// Faults on disk: a write that fails part way (through the write seam) leaves the target with
// its old content, or missing when there was none, and no file of ours beside it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TempDir.h"
#include "sysutil/FileUtil.h"

namespace {

// g_writes counts calls through the write seam during one operation, and g_failAt chooses which
// call fails, counting from 1.
int g_writes = 0;
int g_failAt = 0;

// Writes half of the bytes of the write numbered g_failAt and fails it, as a full volume does.
BOOL WINAPI FailingWrite(HANDLE file, const void* bytes, DWORD count, DWORD* done) {
    ++g_writes;
    // Every call except the chosen one goes straight to WriteFile.
    if (g_writes != g_failAt)
        return WriteFile(file, bytes, count, done, nullptr);
    // Half of the bytes reach the disk before the failure is reported, so a writer that wrote
    // directly into the target would leave it half overwritten.
    WriteFile(file, bytes, count / 2, done, nullptr);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// Writes every byte but one: a short write that reports success.
BOOL WINAPI ShortWrite(HANDLE file, const void* bytes, DWORD count, DWORD* done) {
    // When the count is zero it writes nothing and still reports success.
    BOOL ok = WriteFile(file, bytes, count ? count - 1 : 0, done, nullptr);
    return ok;
}

// Counts the plain files in dir, leaving out subdirectories, and gives 0 when the folder can't be
// listed. Comparing the counts before and after a write shows whether an extra file was left
// beside the target.
int CountFiles(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
    int count = 0;
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++count;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return count;
}

struct SWriter {
    const char* name;
    // write receives the target path and the source path and returns the function's 1 or 0 result;
    // newContent is what the target must hold after a success.
    std::function<int(const std::string& target, const std::string& source)> write;
    std::string newContent;
};

class FileFaults : public ::testing::Test {
protected:
    // Resetting the seam to nullptr puts the real write back even when a fatal assertion ends the
    // test body early.
    void TearDown() override { SetFileWriteFunction(nullptr); }
    TempDir m_dir;
};

} // namespace

TEST_F(FileFaults, AFailedWriteKeepsTheOldContentOrNone) {
    const std::string text = "line one\nline two\n";
    const std::string half = std::string(300, 'h');
    SWriter writers[] = {
        {"WriteWholeFile",
         [&](const std::string& t, const std::string&) {
             return WriteWholeFile(t.c_str(), half.data(), static_cast<DWORD>(half.size()));
         },
         half},
        {"WriteFileInTwoParts",
         [&](const std::string& t, const std::string&) {
             return WriteFileInTwoParts(t.c_str(), "head", 4, half.data(), static_cast<DWORD>(half.size()));
         },
         "head" + half},
        {"WriteTextFile",
         [&](const std::string& t, const std::string&) { return WriteTextFile(t.c_str(), text.c_str()); },
         "line one\r\nline two\r\n"},
        {"CopyFileWithAttributes",
         [&](const std::string& t, const std::string& s) { return CopyFileWithAttributes(s.c_str(), t.c_str()); },
         half},
    };
    const std::string source = m_dir.Path("source.bin");
    WriteBytes(source, half);
    for (const SWriter& w : writers) {
        for (bool existed : {true, false}) {
            // Failing call 1, 2 or 3 also covers writers that make fewer calls: when the chosen
            // call is never reached, the write is expected to succeed.
            for (int failAt : {1, 2, 3}) {
                SCOPED_TRACE(std::string(w.name) + (existed ? " over an old file" : " to a new file") + ", write " +
                             std::to_string(failAt) + " fails");
                // The name begins with a double-byte character whose trail byte is a backslash, so
                // the writers' path handling must respect lead bytes.
                const std::string target = m_dir.Path("表target.dat");
                DeleteFileA(target.c_str());
                if (existed)
                    WriteBytes(target, "old content");
                int before = CountFiles(m_dir.Path());
                g_writes = 0;
                g_failAt = failAt;
                SetFileWriteFunction(FailingWrite);
                int result = w.write(target, source);
                SetFileWriteFunction(nullptr);
                // Whether the fault fired is judged from the call count afterwards, because the
                // number of write calls each writer makes is not fixed by this test.
                bool failed = g_writes >= failAt;
                EXPECT_EQ(failed ? 0 : 1, result);
                std::string now = ReadBytes(target);
                if (!failed)
                    EXPECT_EQ(w.newContent, now);
                else if (existed)
                    EXPECT_EQ("old content", now);
                else
                    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
                // Only a successful write to a new name may add a file; every other outcome must
                // leave the same number of files as before.
                EXPECT_EQ(before + (!existed && !failed ? 1 : 0), CountFiles(m_dir.Path()));
            }
        }
    }
}

TEST_F(FileFaults, AShortWriteIsAFailure) {
    const std::string target = m_dir.Path("short.dat");
    WriteBytes(target, "old content");
    SetFileWriteFunction(ShortWrite);
    // The seam writes 11 of the 12 bytes yet reports success, so WriteWholeFile must compare the
    // bytes written with the count and fail.
    EXPECT_EQ(0, WriteWholeFile(target.c_str(), "new content!", 12));
    SetFileWriteFunction(nullptr);
    EXPECT_EQ("old content", ReadBytes(target));
    EXPECT_EQ(1, CountFiles(m_dir.Path()));
}
