// Leak loops of the registry store and the file utilities (1,000 runs each), and the DeleteTree
// guard on a sample of generated paths against the real registry.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "GdiCount.h"
#include "TempDir.h"
#include "framework/File.h"
#include "sysutil/FileUtil.h"
#include "sysutil/RegistryPath.h"
#include "sysutil/RegistryStore.h"

namespace {
const char kLeakKey[] = "Software\\NerixSysutilLeak";
const char kGuardKey[] = "Software\\NerixSysutilGuard";
const char kHyo[] = "表";
const char kSo[] = "ソ";

class SysutilLoops : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        RegDeleteTreeA(HKEY_CURRENT_USER, kLeakKey);
        RegDeleteTreeA(HKEY_CURRENT_USER, kGuardKey);
    }
};

bool KeyExists(const std::string& sub) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace

TEST_F(SysutilLoops, RegistryStoreOperationsLeakNothing) {
    CRegistryStore store(CString("HKEY_CURRENT_USER\\") + kLeakKey);
    testing_gdi::ExpectNoGrowth("registry store", 1000, [&] {
        const BYTE bytes[] = {1, 2, 3, 0x5C};
        ASSERT_EQ(1, store.WriteString("表\\sub", "text", "値"));
        ASSERT_EQ(1, store.WriteDword("表\\sub", "number", 7));
        ASSERT_EQ(1, store.WriteBinary("表\\sub", "bytes", bytes, sizeof bytes));
        CString text;
        DWORD number = 0;
        CBinary binary;
        ASSERT_EQ(1, store.ReadString("表\\sub", "text", &text));
        ASSERT_EQ(1, store.ReadDword("表\\sub", "number", &number));
        ASSERT_EQ(1, store.ReadBinary("表\\sub", "bytes", &binary));
        ASSERT_EQ(1, store.Exists("表\\sub", "text"));
        ASSERT_EQ(1, store.DeleteValue("表\\sub", "text"));
        ASSERT_EQ(0, store.ReadString("表\\sub", "missing", &text));
        ASSERT_EQ(1, store.DeleteTree("表"));
    });
}

TEST_F(SysutilLoops, FileUtilitiesLeakNothing) {
    TempDir dir;
    const std::string a = dir.Path("表a.txt"), b = dir.Path("ソb.txt");
    testing_gdi::ExpectNoGrowth("file utilities", 1000, [&] {
        ASSERT_EQ(1, WriteTextFile(a.c_str(), "one\ntwo\n"));
        DWORD length = 0;
        BYTE* block = ReadWholeFile(a.c_str(), &length);
        ASSERT_NE(nullptr, block);
        FreeFileBlock(block);
        CFileStatus status;
        ASSERT_EQ(1, GetFileStatus(a.c_str(), status));
        ASSERT_EQ(10u, GetFileSize64(a.c_str()));
        ASSERT_EQ(1, CopyFileWithAttributes(a.c_str(), b.c_str()));
        CStdioFile file;
        CString line;
        int lines = 0;
        while (ReadTextLine(file, b.c_str(), line))
            ++lines;
        ASSERT_EQ(2, lines);
        CString longPath;
        ASSERT_EQ(1, LongPathName(b.c_str(), longPath));
        ASSERT_EQ(1, RemoveFile(b.c_str()));
        ASSERT_EQ(1, RemoveFile(a.c_str()));
    });
}

// The guard through the store on the real registry: generated paths below a scratch key are
// deleted (that key alone), and generated spellings of the protected keys are refused with the
// key left in place. A spelling is only tried after the pure guard refused it, so a broken
// guard fails here without deleting anything of the user's.
TEST_F(SysutilLoops, DeleteTreeGuardOnGeneratedPaths) {
    static const char* const kProtected[] = {"AppEvents", "Control Panel", "Software", "EUDC", "Network", "System"};
    std::mt19937 rng(1616);
    auto blanks = [&] {
        static const char* const kEnds[] = {"", " ", "\\", " \\ ", "\\\\", "\t"};
        return std::string(kEnds[rng() % 6]);
    };
    auto randomCase = [&](std::string s) {
        for (char& c : s)
            if (rng() & 1)
                c = static_cast<char>(isupper(static_cast<unsigned char>(c)) ? tolower(c) : toupper(c));
        return s;
    };
    CRegistryStore user("HKEY_CURRENT_USER");
    ASSERT_TRUE(KeyExists("Software"));
    for (int i = 0; i < 200; ++i) {
        // A key below the scratch key, spelt with runs of separators and blanks at the ends.
        std::string name = std::string(rng() % 2 ? kHyo : "k") + std::to_string(i) + (rng() % 2 ? kSo : "");
        ASSERT_EQ(1,
                  CRegistryStore("HKEY_CURRENT_USER").CreateKey(CString(kGuardKey) + "\\" + name.c_str() + "\\leaf"));
        // (The registry refuses a sub-key that starts with a backslash: one follows the root name.)
        std::string spelt = blanks() + randomCase("HKEY_CURRENT_USER") + "\\" + randomCase("software") +
                            std::string(1 + rng() % 2, '\\') + "NerixSysutilGuard" + std::string(1 + rng() % 3, '\\') +
                            name + blanks();
        SCOPED_TRACE(spelt);
        EXPECT_EQ(1, user.DeleteTree(CString(spelt)));
        EXPECT_FALSE(KeyExists(std::string(kGuardKey) + "\\" + name));
        EXPECT_TRUE(KeyExists(kGuardKey));

        // A protected key, spelt another way.
        std::string root = blanks() +
                           (rng() % 2 ? randomCase("hkey_current_user") + "\\" + std::string(rng() % 3, '\\') : "") +
                           randomCase(kProtected[rng() % 6]) + blanks();
        SCOPED_TRACE(root);
        CString text(root), subKey;
        NormalizeRegistryPath(text);
        SplitRegistryRoot(text, &subKey);
        ASSERT_EQ(0, MayDeleteRegistryTree(subKey));
        EXPECT_EQ(0, user.DeleteTree(CString(root)));
    }
    EXPECT_TRUE(KeyExists("Software"));
    EXPECT_TRUE(KeyExists("Control Panel"));
}
