/*
 * Exercises the sysutil file helpers in a temporary directory: path cleaning, directory chains,
 * whole-file and text-line I/O, status and attributes, deletion at restart, long paths, module
 * paths, and the security given to newly created objects. Several tests replace a library hook
 * (the UNC share probe, the creation-security hook or the OS version source) with a recording or
 * faked function and restore the old one afterwards, so later tests see the real behaviour. Names
 * use 表 and ソ so that trail-byte backslashes are exercised. The UNC share tests run only under
 * Wine, where the share is made as a folder.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <vector>

#include "TempDir.h"
#include "sysutil/AccountSecurity.h"
#include "sysutil/FileUtil.h"
#include "sysutil/OsEdition.h"

// 表 is 0x95 0x5C and ソ is 0x83 0x5C: their trail byte is a backslash.

namespace {

// Both helpers return false for a path that doesn't exist, because INVALID_FILE_ATTRIBUTES is
// checked before the directory bit.
bool IsDirectory(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

TEST(CleanPath, Cases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  \"C:\\\\dir\\\\\\file.txt\"  ", "C:\\dir\\file.txt"},
        {"C:\\a\"b\"\\c", "C:\\ab\\c"},
        {"\\\\?\\C:\\long\\\\path", "C:\\long\\path"},
        {"\\\\?\\\\x", "\\x"}, // after the prefix there is no previous character
        {"C:\\表\\ソ\\x", "C:\\表\\ソ\\x"},
        {"C:\\表\\\\\\x\\", "C:\\表\\x\\"},
        {"C:\\表", "C:\\表"},
        {"C:\\a\x95", "C:\\a\x95"}, // lead byte cut off by the end of the text
        {" \t ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CString path = c.in;
        EXPECT_EQ(1, CleanPath(path));
        EXPECT_EQ(CString(c.out), path);
    }
}

TEST(CleanPath, UncPaths) {
    // An existing UNC-form path keeps its two leading backslashes.
    CString device = "\\\\.\\C:\\\\windows";
    EXPECT_EQ(1, CleanPath(device));
    EXPECT_EQ(CString("\\\\.\\C:\\windows"), device);

    // Quoted, it keeps them too.
    CString quoted = "\"\\\\.\\C:\\\\windows\"";
    EXPECT_EQ(1, CleanPath(quoted));
    EXPECT_EQ(CString("\\\\.\\C:\\windows"), quoted);

    // For a device that doesn't exist, CleanPath returns 0 and only trims the surrounding spaces,
    // so the inner doubled backslash stays.
    CString missing = " \\\\.\\Q:\\\\nowhere\\x ";
    EXPECT_EQ(0, CleanPath(missing));
    EXPECT_EQ(CString("\\\\.\\Q:\\\\nowhere\\x"), missing);
    // CreateOpenDirectory is refused on the same missing device.
    EXPECT_EQ(0, CreateOpenDirectory("\\\\.\\Q:\\nowhere"));
}

namespace {
std::vector<std::string> g_probed;
// Records every share that is probed and reports only \\server\share, in any letter case, as
// present, so the test can check both the results and the probes made.
int OnlyServerShare(const char* share) {
    g_probed.push_back(share);
    return CString(share).CompareNoCase("\\\\server\\share") == 0;
}
} // namespace

TEST(CleanPath, OnlyTheServerAndShareOfAUncPathMustExist) {
    g_probed.clear();
    // SetUncShareProbe returns the previous probe, which is restored at the end.
    UncShareProbe old = SetUncShareProbe(OnlyServerShare);
    struct Case {
        const char* in;
        int result;
        const char* out;
    } cases[] = {
        {"\\\\server\\share\\new\\\\dir", 1, "\\\\server\\share\\new\\dir"},
        {" \"\\\\server\\share\\x.txt\" ", 1, "\\\\server\\share\\x.txt"},
        {"\\\\\\server\\\\share", 1, "\\\\server\\share"},
        {"\\\\server\\other\\new", 0, "\\\\server\\other\\new"},
        {"\\\\server", 0, "\\\\server"},
    };
    // The three leading backslashes in the third case become two. The \\server case has no share,
    // so it is refused without a probe, which gives four probes for five cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CString path = c.in;
        EXPECT_EQ(c.result, CleanPath(path));
        EXPECT_EQ(CString(c.out), path);
    }
    // A path without a share is refused without asking.
    EXPECT_EQ(
        (std::vector<std::string>{"\\\\server\\share", "\\\\server\\share", "\\\\server\\share", "\\\\server\\other"}),
        g_probed);
    SetUncShareProbe(old);
}

// A share \\nerixsrv\share: Wine serves UNC paths from the prefix's dosdevices\unc folder.
class UncShare : public ::testing::Test {
protected:
    // The Unix prefix is reached through drive Z:, so its slashes become backslashes; a missing,
    // overlong or relative prefix skips the test.
    void SetUp() override {
        char prefix[MAX_PATH] = {};
        DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
        if (n == 0 || n >= sizeof prefix || prefix[0] != '/')
            GTEST_SKIP() << "needs Wine's UNC folder";
        std::string unc = std::string("Z:") + prefix + "/dosdevices/unc";
        for (char& c : unc)
            if (c == '/')
                c = '\\';
        // The creation results are ignored because the folders may already exist; the ASSERT below
        // checks that the UNC path actually resolves.
        CreateDirectoryA(unc.c_str(), nullptr);
        m_server = unc + "\\nerixsrv";
        CreateDirectoryA(m_server.c_str(), nullptr);
        m_share.reset(new TempDir(m_server + "\\share"));
        ASSERT_TRUE(IsDirectory("\\\\nerixsrv\\share"));
    }
    void TearDown() override {
        // The share folder is released before the server folder is removed, because
        // RemoveDirectoryA only removes an empty directory.
        m_share.reset();
        if (!m_server.empty())
            RemoveDirectoryA(m_server.c_str());
    }
    std::string m_server;
    std::unique_ptr<TempDir> m_share;
};

TEST_F(UncShare, NewPathsOnAnExistingShareAreCreated) {
    const std::string share = "\\\\nerixsrv\\share";
    // Only the server and the share must already exist; every folder below them is created.
    EXPECT_EQ(1, CreateDirectoryChain((share + "\\new\\表\\ソ").c_str()));
    EXPECT_TRUE(IsDirectory(share + "\\new\\表\\ソ"));
    EXPECT_EQ(1, CreateOpenDirectory(("\"" + share + "\\one\"").c_str()));
    EXPECT_TRUE(IsDirectory(share + "\\one"));
    // The path is quoted, padded with spaces and contains a doubled backslash, so WriteWholeFile
    // has to clean it before writing.
    EXPECT_EQ(1, WriteWholeFile((" \"" + share + "\\\\new\\file.txt\" ").c_str(), "abc", 3));
    EXPECT_EQ("abc", ReadBytes(m_share->Path("new\\file.txt")));

    // A share that does not exist stays refused.
    EXPECT_EQ(0, CreateDirectoryChain("\\\\nerixsrv\\noshare\\x"));
    EXPECT_EQ(0, WriteWholeFile("\\\\nerixsrv\\noshare\\file.txt", "abc", 3));
    // A bare server name has no share and is refused.
    EXPECT_EQ(0, CreateOpenDirectory("\\\\nerixsrv"));
}

class FileUtil : public ::testing::Test {
protected:
    TempDir m_dir;
    std::string P(const std::string& name) const { return m_dir.Path(name); }
};

TEST_F(FileUtil, DirectoryChain) {
    std::string chain = P("表\\b\\ソ");
    // The quotes are stripped and every missing level of the chain is created.
    EXPECT_EQ(1, CreateDirectoryChain(("\"" + chain + "\"").c_str()));
    EXPECT_TRUE(IsDirectory(P("表")));
    EXPECT_TRUE(IsDirectory(P("表\\b")));
    EXPECT_TRUE(IsDirectory(chain));
    // Running again over folders that already exist still returns 1.
    EXPECT_EQ(1, CreateDirectoryChain(chain.c_str())); // all there already

    WriteBytes(P("file"), "x");
    // A file standing in the chain makes it fail, and no folder is made below it.
    EXPECT_EQ(0, CreateDirectoryChain(P("file\\sub\\deeper").c_str()));
    EXPECT_FALSE(IsDirectory(P("file\\sub")));

    // RemoveEmptyDirectory refuses a folder that still holds a child.
    EXPECT_EQ(0, RemoveEmptyDirectory(P("表\\b").c_str()));
    EXPECT_EQ(1, RemoveEmptyDirectory(chain.c_str()));
    EXPECT_FALSE(IsDirectory(chain));
}

TEST_F(FileUtil, WholeFiles) {
    std::string path = P("data.bin");
    // A zero-length write still creates an empty file.
    EXPECT_EQ(1, WriteWholeFile(path.c_str(), "", 0));
    EXPECT_TRUE(IsFile(path));
    EXPECT_EQ(0u, GetFileSize64(path.c_str()));

    // The length is preset to 99 to show that ReadWholeFile always overwrites it: 0 for an empty
    // file, and 0 with a null block for a missing one.
    DWORD length = 99;
    // An empty file still yields a non-null block, which has to be released with FreeFileBlock.
    BYTE* block = ReadWholeFile(path.c_str(), &length);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, length);
    FreeFileBlock(block);

    // The second part begins with a zero byte, so the parts are written by their lengths, giving 4
    // + 5 = 9 bytes.
    EXPECT_EQ(1, WriteFileInTwoParts(path.c_str(), "head", 4, "\0tail", 5));
    block = ReadWholeFile(path.c_str(), &length);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(std::string("head\0tail", 9), std::string(reinterpret_cast<char*>(block), length));
    FreeFileBlock(block);
    EXPECT_EQ(9u, GetFileSize64(path.c_str()));

    length = 99;
    EXPECT_EQ(nullptr, ReadWholeFile(P("missing").c_str(), &length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(0u, GetFileSize64(P("missing").c_str()));
    // WriteWholeFile does not create missing parent folders.
    EXPECT_EQ(0, WriteWholeFile(P("no\\such\\dir").c_str(), "x", 1));
}

TEST_F(FileUtil, TextFilesAndLines) {
    std::string path = P("text.txt");
    EXPECT_EQ(0, WriteTextFile(path.c_str(), nullptr));
    // An existing \r\n is kept, a lone \n becomes \r\n and a lone \r is dropped, so "c\rd" is
    // written as "cd".
    ASSERT_EQ(1, WriteTextFile(path.c_str(), "a\r\nb\nc\rd"));
    EXPECT_EQ("a\r\nb\r\ncd", ReadBytes(path));

    std::string longLine(1500, 'x');
    // The 1500-character line must come back whole, and the final line without a line break is
    // still returned.
    WriteBytes(path, "一行目\r\n表ソ\r\n\r\n" + longLine + "\r\nlast");
    CStdioFile file;
    CString line;
    std::vector<std::string> lines;
    // ReadTextLine opens the file from the path on the first call, returns 0 once the lines run
    // out, and leaves the file closed at that point.
    while (ReadTextLine(file, path.c_str(), line))
        lines.push_back(line.Str());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ((std::vector<std::string>{"一行目", "表ソ", "", longLine, "last"}), lines);

    // A null path or a missing file returns 0.
    EXPECT_EQ(0, ReadTextLine(file, nullptr, line));
    EXPECT_EQ(0, ReadTextLine(file, P("missing").c_str(), line));
}

TEST_F(FileUtil, StatusTimesAndAttributes) {
    std::string path = P("s.txt");
    WriteBytes(path, "12345");
    CFileStatus status;
    ASSERT_EQ(1, GetFileStatus(path.c_str(), status));
    EXPECT_EQ(5u, status.m_size);
    EXPECT_FALSE(status.m_attribute & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(path, std::string(status.m_szFullName));

    CTime created, modified, accessed;
    ASSERT_EQ(1, GetFileTimes(path.c_str(), &created, &modified, &accessed));
    // The modification time must be within 120 seconds of the current clock.
    EXPECT_LE(std::llabs(modified.GetTime() - static_cast<long long>(std::time(nullptr))), 120);

    // A root has no directory entry: the status comes from its attributes.
    ASSERT_EQ(1, GetFileStatus("C:\\", status));
    EXPECT_TRUE(status.m_attribute & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(0u, status.m_size);
    EXPECT_EQ(0, GetFileStatus(P("missing").c_str(), status));

    BYTE attribute = 0;
    // ReadFileAttributes fills a BYTE, so only the low eight attribute bits can come back.
    ASSERT_EQ(1, WriteFileAttributes(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_EQ(1, ReadFileAttributes(path.c_str(), &attribute));
    EXPECT_TRUE(attribute & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(0, ReadFileAttributes(P("missing").c_str(), &attribute));

    // Copies carry the attribute byte.
    ASSERT_EQ(1, CopyFileWithAttributes(path.c_str(), P("copy.txt").c_str()));
    EXPECT_EQ("12345", ReadBytes(P("copy.txt")));
    ASSERT_EQ(1, ReadFileAttributes(P("copy.txt").c_str(), &attribute));
    EXPECT_TRUE(attribute & FILE_ATTRIBUTE_READONLY);
    // A copy from a missing source fails and leaves no target behind.
    EXPECT_EQ(0, CopyFileWithAttributes(P("missing").c_str(), P("copy2.txt").c_str()));
    EXPECT_FALSE(IsFile(P("copy2.txt")));

    EXPECT_EQ(0, RemoveFile(P("missing").c_str()));
    // The read-only bit set above is cleared first, so RemoveFile deletes a plain file.
    ASSERT_EQ(1, WriteFileAttributes(path.c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(1, RemoveFile(path.c_str()));
    EXPECT_FALSE(IsFile(path));
}

// The test saves the PendingFileRenameOperations value first and either writes it back or deletes
// it at the end, so the scheduled deletions don't outlast the run.
TEST_F(FileUtil, DeletionAtRestart) {
    // Keep the pending list of the prefix as it was.
    const char* kSession = "System\\CurrentControlSet\\Control\\Session Manager";
    const char* kPending = "PendingFileRenameOperations";
    HKEY session = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSession, 0, KEY_ALL_ACCESS, &session));
    DWORD type = 0, size = 0;
    bool had = RegQueryValueExA(session, kPending, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    // The size + 1 keeps the buffer non-empty when the value is missing and size is still 0.
    std::vector<BYTE> saved(size + 1);
    if (had)
        RegQueryValueExA(session, kPending, nullptr, &type, saved.data(), &size);

    std::string file = P("ro.txt");
    WriteBytes(file, "x");
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryA(P("dir").c_str(), nullptr);

    // Each function refuses the wrong kind of object and refuses a missing path.
    EXPECT_EQ(0, DeleteFileAtRestart(P("dir").c_str()));
    EXPECT_EQ(0, DeleteDirectoryAtRestart(file.c_str()));
    EXPECT_EQ(0, DeleteFileAtRestart(P("missing").c_str()));
    EXPECT_EQ(1, DeleteFileAtRestart(file.c_str()));
    // Scheduling a read-only file for deletion clears its read-only bit.
    EXPECT_FALSE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(1, DeleteDirectoryAtRestart(P("dir").c_str()));

    if (had)
        RegSetValueExA(session, kPending, 0, type, saved.data(), size);
    else
        RegDeleteValueA(session, kPending);
    RegCloseKey(session);
}

TEST_F(FileUtil, LongPaths) {
    CreateDirectoryA(P("LongDirectoryName").c_str(), nullptr);
    CreateDirectoryA(P("LongDirectoryName\\表ソ長い名前のフォルダ").c_str(), nullptr);
    std::string file = P("LongDirectoryName\\表ソ長い名前のフォルダ\\LongFileName.text");
    WriteBytes(file, "x");
    char expected[MAX_PATH];
    ASSERT_NE(0u, GetLongPathNameA(file.c_str(), expected, MAX_PATH));
    char shortPath[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(file.c_str(), shortPath, MAX_PATH));
    // If the short and long forms were the same, the LongPathName check below would prove nothing,
    // so the test stops here in that case.
    ASSERT_NE(std::string(expected), std::string(shortPath));

    CString out;
    ASSERT_EQ(1, LongPathName(shortPath, out));
    EXPECT_EQ(CString(expected), out);
    // A folder with one trailing backslash.
    ASSERT_EQ(1, LongPathName(P("LongDirectoryName\\").c_str(), out));
    EXPECT_EQ(CString(P("LongDirectoryName").c_str()), out.Right(static_cast<int>(P("LongDirectoryName").size())));

    EXPECT_EQ(0, LongPathName(P("missing\\x").c_str(), out));
    // On failure, out is emptied.
    EXPECT_EQ(CString(), out);
    // Longer than any fixed buffer: a clean failure.
    EXPECT_EQ(0, LongPathName((P("") + "\\" + std::string(400, 'n')).c_str(), out));
}

TEST(ModulePath, ProgramAndModules) {
    // A null or empty module name gives the running program's full path.
    CString program = GetModulePath(nullptr);
    EXPECT_EQ(CString((ProgramDirectory() + "sysutil_tests.exe").c_str()).CompareNoCase(program), 0) << program.Str();
    EXPECT_EQ(program, GetModulePath(""));
    CString kernel;
    // A loaded module is found by its name, while an unknown name gives 0 from GetModuleLongPath
    // and an empty string from GetModulePath.
    EXPECT_EQ(1, GetModuleLongPath("kernel32.dll", kernel));
    EXPECT_EQ(0, CString("kernel32.dll").CompareNoCase(kernel.Right(12)));
    EXPECT_EQ(0, GetModuleLongPath("no-such-module.dll", kernel));
    EXPECT_EQ(CString(), GetModulePath("no-such-module.dll"));
}

// ---- Security of what the library creates

namespace {

// Holds what the creation hook last saw. present and everyone are reset on every call, but inherit
// keeps its old value when a call passes no attributes.
struct SeenSecurity {
    int calls = 0;
    bool present = false;  // an attributes pointer was passed
    bool everyone = false; // its DACL grants Everyone GENERIC_ALL
    bool inherit = false;
};
SeenSecurity g_seen;

void Inspect(const SECURITY_ATTRIBUTES* sa) {
    ++g_seen.calls;
    g_seen.present = sa != nullptr;
    g_seen.everyone = false;
    if (!sa)
        return;
    g_seen.inherit = sa->bInheritHandle != FALSE;
    BOOL hasDacl = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    // Only a DACL with exactly one ACE can count as Everyone; that ACE must be an allow entry
    // granting GENERIC_ALL to the world SID.
    if (!GetSecurityDescriptorDacl(sa->lpSecurityDescriptor, &hasDacl, &acl, &defaulted) || !hasDacl || !acl ||
        acl->AceCount != 1)
        return;
    void* ace = nullptr;
    if (!GetAce(acl, 0, &ace))
        return;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // SECURITY_MAX_SID_SIZE is large enough for any SID.
    BYTE world[SECURITY_MAX_SID_SIZE];
    DWORD worldSize = sizeof world;
    CreateWellKnownSid(WinWorldSid, nullptr, world, &worldSize);
    g_seen.everyone = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && allowed->Mask == GENERIC_ALL &&
                      EqualSid(&allowed->SidStart, world);
}

OsVersionRecord g_fake;
// Always reports success with g_fake, so the library sees whatever version Fake last set.
int FakeQuery(OsVersionRecord* r) {
    *r = g_fake;
    return 1;
}

class CreationSecurity : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = SeenSecurity();
        m_oldHook = SetCreationSecurityHook(Inspect);
    }
    void TearDown() override {
        SetCreationSecurityHook(m_oldHook);
        SetOsVersionSource(nullptr);
    }
    void Fake(unsigned long platform, unsigned long major, unsigned long minor) {
        g_fake = OsVersionRecord();
        g_fake.platform = platform;
        g_fake.major = major;
        g_fake.minor = minor;
        g_fake.productType = 1;
        // The fake stays in force until TearDown, or the next row, sets the source back to
        // nullptr, which means the real query.
        SetOsVersionSource(FakeQuery);
    }
    // Runs every creating function once, on new names of its own; true when each saw the
    // expected security.
    void ExpectEveryCreation(bool everyone, const std::string& tag = std::string()) {
        // g_seen is reset before each creating call, so each check sees only that call's hook
        // activity.
        g_seen = SeenSecurity();
        EXPECT_EQ(1, CreateOpenDirectory(m_dir.Path("d" + tag).c_str()));
        EXPECT_EQ(everyone, g_seen.present && g_seen.everyone);
        // For directories, present alone must match, so under default security no attributes are
        // passed at all.
        EXPECT_EQ(everyone, g_seen.present);
        g_seen = SeenSecurity();
        EXPECT_EQ(1, WriteWholeFile(m_dir.Path("f" + tag).c_str(), "x", 1));
        // Under Everyone security, the handle WriteWholeFile creates must also be inheritable.
        EXPECT_EQ(everyone, g_seen.present && g_seen.everyone && g_seen.inherit);
        g_seen = SeenSecurity();
        EXPECT_EQ(1, WriteFileInTwoParts(m_dir.Path("g" + tag).c_str(), "x", 1, "y", 1));
        EXPECT_EQ(everyone, g_seen.present && g_seen.everyone);
        // WriteFileInTwoParts calls the hook only once for both parts.
        EXPECT_EQ(1, g_seen.calls);
    }

    TempDir m_dir;
    CreationSecurityHook m_oldHook = nullptr;
};

} // namespace

// Which systems give the creating functions the Everyone security, and which the default.
TEST_F(CreationSecurity, EveryoneOnTheNTFamilyDefaultBelowIt) {
    struct Row {
        const char* system;
        bool fake; // false: the real system under test
        unsigned long platform, major, minor;
        bool everyone;
    };
    const Row rows[] = {
        {"this system (NT family)", false, 0, 0, 0, true},
        {"an NT release later than the table names", true, 2, 10, 0, true},
        {"below the NT family", true, 1, 4, 10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.system);
        if (row.fake)
            Fake(row.platform, row.major, row.minor);
        else
            SetOsVersionSource(nullptr);
        // The row index becomes a name tag, so each row creates new names instead of meeting the
        // files left by earlier rows.
        ExpectEveryCreation(row.everyone, std::to_string(&row - rows));
    }
}

TEST_F(CreationSecurity, Win32sAndUnknownAccountsGiveDefaultSecurity) {
    // Under this faked version, an account object for Everyone gives null attributes, meaning
    // default security; on the real system, an unknown account name gives null as well.
    Fake(0, 1, 30);
    CAccountSecurity win32s("Everyone");
    EXPECT_EQ(nullptr, win32s.Attributes());
    SetOsVersionSource(nullptr);
    CAccountSecurity nobody("no-such-account-xyz");
    EXPECT_EQ(nullptr, nobody.Attributes());
}
