/*
 * Exercises CRegistryStore on a scratch key below HKEY_CURRENT_USER: how base paths and relative
 * paths are parsed, values read and written in both the path form and the open-HKEY form,
 * recursive DeleteTree, and the guard that refuses top-level keys. The fixture removes the scratch
 * key before and after each test, and swaps the store's sleep hook for CountPause so pauses are
 * counted rather than waited out. RecordingStore overrides the HKEY-level deletion, so the guard's
 * decisions can be checked on HKEY_LOCAL_MACHINE without deleting anything. Names with the 0x5C
 * trail byte are used throughout to show that it is never taken for a separator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysutil/RegistryStore.h"

// 表 is 0x95 0x5C and ソ is 0x83 0x5C: their trail byte is a backslash.

namespace {

const char kBase[] = "Software\\NerixSysutilTest";
const char kBasePath[] = "HKEY_CURRENT_USER\\Software\\NerixSysutilTest";

// Pause counter; SetUp resets it, so each test counts only its own pauses.
int g_pauses = 0;
// Every pause DeleteTree takes must be exactly 10 ms.
void CountPause(DWORD milliseconds) {
    EXPECT_EQ(10u, milliseconds);
    ++g_pauses;
}

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Deleting first clears anything left behind by a run that stopped midway.
        RegDeleteTreeA(HKEY_CURRENT_USER, kBase);
        // The previous hook is kept so that TearDown restores it.
        m_oldSleep = CRegistryStore::SetSleepFunction(CountPause);
        g_pauses = 0;
    }
    void TearDown() override {
        CRegistryStore::SetSleepFunction(m_oldSleep);
        RegDeleteTreeA(HKEY_CURRENT_USER, kBase);
    }

    static bool KeyExists(const std::string& sub) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kBase) + "\\" + sub).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Type and bytes of a value below the test key; type 0 when missing.
    static std::string Raw(const std::string& sub, const char* name, DWORD* type) {
        BYTE data[64];
        DWORD size = sizeof data;
        *type = 0;
        // RRF_NOEXPAND returns the stored bytes as they are, and size becomes the byte count, so a
        // REG_SZ value includes its terminating zero.
        if (RegGetValueA(HKEY_CURRENT_USER, (std::string(kBase) + "\\" + sub).c_str(), name, RRF_RT_ANY | RRF_NOEXPAND,
                         type, data, &size) != ERROR_SUCCESS)
            return std::string();
        return std::string(reinterpret_cast<char*>(data), size);
    }
    // Creates the key if it is missing and opens it with full access; the caller closes it.
    static HKEY Open(const std::string& sub) {
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kBase) + "\\" + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        return key;
    }

    CRegistryStore::SleepFunction m_oldSleep = nullptr;
};

// Records what the guarded deletion would delete, deleting nothing.
class RecordingStore : public CRegistryStore {
public:
    using CRegistryStore::CRegistryStore;
    using CRegistryStore::DeleteTree;
    // The guarded path form of DeleteTree ends in this overload, so recording the name shows what
    // would have been deleted.
    int DeleteTree(HKEY, const char* name) override {
        m_deleted.push_back(name);
        return 1;
    }
    std::vector<std::string> m_deleted;
};

} // namespace

// Blanks and outer backslashes are trimmed, and the root name is matched regardless of case. An
// invalid base leaves an empty path, a null root and an empty sub-key.
TEST(RegistryStorePaths, BaseKeys) {
    struct Case {
        const char* base;
        bool valid;
        const char* path;
        HKEY root;
        const char* subKey;
    } cases[] = {
        {" \\HKEY_CLASSES_ROOT\\ ", true, "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, ""},
        {"hkey_local_machine\\Software\\X", true, "hkey_local_machine\\Software\\X", HKEY_LOCAL_MACHINE, "Software\\X"},
        {"HKEY_CURRENT_USER\\\\表\\", true, "HKEY_CURRENT_USER\\\\表", HKEY_CURRENT_USER, "\\表"},
        {"HKEY_USERS\\.DEFAULT\\ソ", true, "HKEY_USERS\\.DEFAULT\\ソ", HKEY_USERS, ".DEFAULT\\ソ"},
        {"HKEY_CURRENT_USERX", true, "HKEY_CURRENT_USERX", HKEY_CURRENT_USER, ""},
        {"Software\\X", false, "", nullptr, ""},
        {"HKLM\\Software", false, "", nullptr, ""},
        {"HKEY_CURRENT_CONFIG\\X", false, "", nullptr, ""},
        {"  ", false, "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        CRegistryStore store(c.base);
        EXPECT_EQ(c.valid, store.IsValid());
        EXPECT_EQ(CString(c.path), store.GetPath());
        EXPECT_EQ(c.root, store.GetRoot());
        EXPECT_EQ(CString(c.subKey), store.GetSubKey());
    }
}

// A relative path is appended to the base sub-key. A rooted path swaps the root but keeps the base
// sub-key as its prefix, so HKEY_LOCAL_MACHINE\C gives Software\A\C below HKEY_LOCAL_MACHINE.
TEST(RegistryStorePaths, Resolve) {
    CRegistryStore store("HKEY_CURRENT_USER\\Software\\A");
    struct Case {
        const char* path;
        HKEY root;
        const char* subKey;
    } cases[] = {
        {"B", HKEY_CURRENT_USER, "Software\\A\\B"},
        {"", HKEY_CURRENT_USER, "Software\\A"},
        {" \\ ", HKEY_CURRENT_USER, "Software\\A"},
        {"\\B\\表\\", HKEY_CURRENT_USER, "Software\\A\\B\\表"},
        {"HKEY_LOCAL_MACHINE\\C", HKEY_LOCAL_MACHINE, "Software\\A\\C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HKEY root = nullptr;
        CString subKey;
        ASSERT_EQ(1, store.ResolvePath(c.path, &root, &subKey));
        EXPECT_EQ(c.root, root);
        EXPECT_EQ(CString(c.subKey), subKey);
    }

    // On the bare root a rooted path keeps its own sub-key.
    CRegistryStore root("HKEY_CLASSES_ROOT");
    HKEY key = nullptr;
    CString subKey;
    ASSERT_EQ(1, root.ResolvePath("HKEY_LOCAL_MACHINE\\C", &key, &subKey));
    EXPECT_EQ(HKEY_LOCAL_MACHINE, key);
    EXPECT_EQ(CString("C"), subKey);

    CRegistryStore invalid("Software\\X");
    // An invalid store resolves nothing, not even a path that names its own root.
    EXPECT_EQ(0, invalid.ResolvePath("", &key, &subKey));
    EXPECT_EQ(0, invalid.ResolvePath("HKEY_CURRENT_USER\\X", &key, &subKey));
}

TEST_F(RegistryStore, InvalidStoreFailsEveryPathForm) {
    CRegistryStore store("NerixSysutilTest");
    ASSERT_FALSE(store.IsValid());
    CString text = "kept";
    DWORD dw = 0;
    EXPECT_EQ(0, store.CreateKey("x"));
    EXPECT_EQ(0, store.WriteString("x", "v", "t"));
    EXPECT_EQ(0, store.WriteDword("x", "v", 1));
    EXPECT_EQ(0, store.ReadString("x", "v", &text));
    EXPECT_EQ(0, store.ReadDword("x", "v", &dw));
    EXPECT_EQ(0, store.Exists("x", ""));
    EXPECT_EQ(0, store.DeleteValue("x", "v"));
    EXPECT_EQ(0, store.DeleteTree("x"));
    // The key forms do not use the base path.
    HKEY key = Open("k");
    // The HKEY forms ignore the base path, so they work even on an invalid store.
    EXPECT_EQ(1, store.WriteDword(key, "v", 7));
    EXPECT_EQ(1, store.ReadDword(key, "v", &dw));
    EXPECT_EQ(7u, dw);
    RegCloseKey(key);
}

TEST_F(RegistryStore, ValuesInEveryForm) {
    CRegistryStore store(kBasePath);
    HKEY base = Open("");
    ASSERT_NE(nullptr, base);

    // Text, with a trail byte 0x5C inside.
    EXPECT_EQ(1, store.WriteString("s", "path", "表\\ソ"));
    EXPECT_EQ(1, store.WriteString(base, "s2", "name", "two"));
    EXPECT_EQ(1, store.WriteString(base, "empty", ""));
    DWORD type = 0;
    // The six bytes are 表, a backslash, ソ and the terminating zero.
    EXPECT_EQ(std::string("\x95\x5C\\\x83\x5C", 6), Raw("s", "path", &type));
    EXPECT_EQ(DWORD(REG_SZ), type);
    // An empty string is stored as a single zero byte and read back as an empty CString.
    EXPECT_EQ(std::string(1, '\0'), Raw("", "empty", &type));
    EXPECT_EQ(DWORD(REG_SZ), type);
    CString text;
    EXPECT_EQ(1, store.ReadString("s", "path", &text));
    EXPECT_EQ(CString("表\\ソ"), text);
    EXPECT_EQ(1, store.ReadString(base, "s2", "name", &text));
    EXPECT_EQ(CString("two"), text);
    EXPECT_EQ(1, store.ReadString(base, "empty", &text));
    EXPECT_EQ(CString(), text);
    text = "stale";
    // A failed read clears the output to empty instead of keeping its old text.
    EXPECT_EQ(0, store.ReadString("s", "missing", &text));
    EXPECT_EQ(CString(), text);
    text = "stale";
    EXPECT_EQ(0, store.ReadString("nokey", "path", &text));
    EXPECT_EQ(CString(), text);
    EXPECT_FALSE(KeyExists("nokey")); // reading creates nothing

    // Integers: all stored as REG_DWORD.
    EXPECT_EQ(1, store.WriteDword("i", "dw", 0xDEADBEEF));
    // -5 goes through REG_DWORD and comes back unchanged as a LONG.
    EXPECT_EQ(1, store.WriteLong(base, "i", "long", -5));
    EXPECT_EQ(1, store.WriteWord(base, "word", 0xBEEF));
    // The WORD 0xBEEF is widened to a little-endian four-byte DWORD: EF BE 00 00.
    EXPECT_EQ(std::string("\xEF\xBE\0\0", 4), Raw("", "word", &type));
    EXPECT_EQ(DWORD(REG_DWORD), type);
    DWORD dw = 0;
    LONG l = 0;
    WORD w = 0;
    EXPECT_EQ(1, store.ReadDword(base, "i", "dw", &dw));
    EXPECT_EQ(0xDEADBEEFu, dw);
    EXPECT_EQ(1, store.ReadLong("i", "long", &l));
    EXPECT_EQ(-5, l);
    EXPECT_EQ(1, store.ReadWord(base, "word", &w));
    EXPECT_EQ(0xBEEF, w);
    EXPECT_EQ(1, store.WriteDword(base, "big", 0x00012345));
    // Reading a WORD from a DWORD keeps the low 16 bits: 0x00012345 gives 0x2345.
    EXPECT_EQ(1, store.ReadWord("", "big", &w));
    EXPECT_EQ(0x2345, w);
    w = 0x1111;
    // A missing value leaves the WORD untouched, unlike ReadString, which clears its output.
    EXPECT_EQ(0, store.ReadWord("", "missing", &w));
    EXPECT_EQ(0x1111, w);

    // Raw bytes and buffer objects.
    const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(1, store.WriteBinary("b", "eight", eight, 8));
    EXPECT_EQ(0, store.ReadDword("b", "eight", &dw)); // longer than 4 bytes
    BYTE out[8] = {};
    DWORD size = 4;
    // A four-byte buffer is too small for eight bytes, so the call fails and sets size to the 8
    // bytes needed; the next call succeeds with that size.
    EXPECT_EQ(0, store.ReadBinary("b", "eight", out, &size));
    EXPECT_EQ(8u, size);
    EXPECT_EQ(1, store.ReadBinary("b", "eight", out, &size));
    EXPECT_EQ(0, memcmp(eight, out, 8));

    CBinary focused;
    ASSERT_EQ(1, focused.SetSize(6));
    for (int i = 0; i < 6; ++i)
        focused.GetData()[i] = static_cast<BYTE>(0xA0 + i);
    // The focus is offset 2, length 3, so only A2 A3 A4 are written.
    focused.SetFocus(2, 3);
    EXPECT_EQ(1, store.WriteBinary(base, "b", "focus", focused));
    EXPECT_EQ(std::string("\xA2\xA3\xA4"), Raw("b", "focus", &type));
    EXPECT_EQ(DWORD(REG_BINARY), type);
    // A focus that runs past its 4-byte block stores only the bytes inside the block.
    CBinary shortBlock(4, 0x5C);
    // Offset 2 with length 5 on a four-byte block keeps offsets 2 and 3 only.
    shortBlock.SetFocus(2, 5);
    EXPECT_EQ(1, store.WriteBinary("b", "past", shortBlock));
    EXPECT_EQ(std::string("\x5C\x5C"), Raw("b", "past", &type));
    CBinary read;
    EXPECT_EQ(1, store.ReadBinary("b", "focus", &read));
    // The CBinary read back holds exactly the stored bytes, not the original six-byte block.
    EXPECT_EQ(3, read.GetLength());
    EXPECT_EQ(0xA4, read.GetData()[2]);
    EXPECT_EQ(1, store.ReadBinary(base, "b", "eight", &read));
    EXPECT_EQ(8, read.GetLength());
    // A missing value resets the CBinary to length 0 with null data.
    EXPECT_EQ(0, store.ReadBinary("b", "missing", &read));
    EXPECT_EQ(0, read.GetLength());
    EXPECT_EQ(nullptr, read.GetData());

    // Null data fails without touching the registry.
    EXPECT_EQ(0, store.WriteBinary("nullkey", "v", nullptr, 4));
    EXPECT_EQ(0, store.ReadBinary("b", "eight", nullptr, &size));
    EXPECT_FALSE(KeyExists("nullkey"));

    // Types and existence.
    struct TypeCase {
        const char* key;
        const char* name;
        DWORD type;
    } types[] = {{"s", "path", REG_SZ}, {"i", "dw", REG_DWORD}, {"b", "eight", REG_BINARY}};
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.name);
        type = 0;
        // The path form and the HKEY form must report the same type for each value.
        EXPECT_EQ(1, store.QueryValueType(c.key, c.name, &type));
        EXPECT_EQ(c.type, type);
        type = 0;
        EXPECT_EQ(1, store.QueryValueType(base, c.key, c.name, &type));
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(1, store.Exists(c.key, c.name));
        EXPECT_EQ(1, store.ValueExists(base, c.key, c.name));
    }
    EXPECT_EQ(0, store.QueryValueType("s", "missing", &type));
    // An empty value name asks only whether the key exists.
    EXPECT_EQ(1, store.Exists("s", ""));
    EXPECT_EQ(0, store.Exists("nokey", ""));
    EXPECT_EQ(0, store.Exists("s", "missing"));

    // Deleting values; by path a missing key path is created first.
    EXPECT_EQ(1, store.DeleteValue("s", "path"));
    EXPECT_EQ(0, store.Exists("s", "path"));
    EXPECT_EQ(1, store.DeleteValue(base, "i", "dw"));
    EXPECT_EQ(1, store.DeleteValue(base, "word"));
    EXPECT_EQ(0, store.ValueExists(base, "word"));
    EXPECT_EQ(0, store.DeleteValue("made\\by\\delete", "v"));
    EXPECT_TRUE(KeyExists("made\\by\\delete"));
    // Unlike the path form, the HKEY form does not create the missing sub-key.
    EXPECT_EQ(0, store.DeleteValue(base, "nokey2", "v"));
    EXPECT_FALSE(KeyExists("nokey2"));

    // CreateKey makes the intermediate key c1 as well.
    EXPECT_EQ(1, store.CreateKey("c1\\c2"));
    EXPECT_EQ(1, store.CreateKey(base, "c3"));
    EXPECT_TRUE(KeyExists("c1\\c2"));
    EXPECT_TRUE(KeyExists("c3"));
    RegCloseKey(base);
}

TEST_F(RegistryStore, DeleteTreeRemovesEverythingBelow) {
    CRegistryStore store(kBasePath);
    ASSERT_EQ(1, store.WriteString("t\\a\\x\\deep", "v", "1"));
    ASSERT_EQ(1, store.WriteString("t\\b", "v", "2"));
    ASSERT_EQ(1, store.WriteString("t", "v", "3"));
    ASSERT_EQ(1, store.WriteString("keep", "v", "4"));
    EXPECT_EQ(1, store.DeleteTree("t"));
    EXPECT_FALSE(KeyExists("t"));
    EXPECT_TRUE(KeyExists("keep"));
    // t: a, b; t\a: x; t\a\x: deep; each key one pause per child and one before its deletion.
    EXPECT_EQ(3 + 2 + 2 + 1 + 1, g_pauses);

    g_pauses = 0;
    ASSERT_EQ(1, store.CreateKey("two\\c1"));
    ASSERT_EQ(1, store.CreateKey("two\\c2"));
    EXPECT_EQ(1, store.DeleteTree("two"));
    // "two" has two children, giving 2 + 1 pauses, and c1 and c2 take one each before deletion: 5
    // in all.
    EXPECT_EQ(5, g_pauses);
    EXPECT_EQ(0, store.DeleteTree("two")); // nothing left of that name
}

TEST_F(RegistryStore, DeleteTreeOfValuesAndLongNames) {
    CRegistryStore store(kBasePath);
    // A name that is no key is the path of a value; the trail byte of 表 is not its separator.
    ASSERT_EQ(1, store.WriteString("k", "v表", "x"));
    ASSERT_EQ(1, store.WriteString("k", "other", "y"));
    EXPECT_EQ(1, store.DeleteTree("k\\v表"));
    EXPECT_EQ(0, store.Exists("k", "v表"));
    EXPECT_EQ(1, store.Exists("k", "other"));
    HKEY base = Open("");
    // The HKEY form also deletes a value when the last name is not a key.
    EXPECT_EQ(1, store.DeleteTree(base, "k\\other"));
    EXPECT_EQ(0, store.DeleteTree(base, "k\\missing"));
    // On the HKEY form an empty path deletes nothing and returns 0; compare the path form at the
    // end of this test.
    EXPECT_EQ(0, store.DeleteTree(base, ""));
    EXPECT_TRUE(KeyExists("k"));

    // A child whose name is longer than 256 bytes is still removed.
    std::string longName;
    // 150 two-byte characters make a 300-byte name, past 256.
    for (int i = 0; i < 150; ++i)
        longName += "表";
    ASSERT_EQ(1, store.CreateKey(("long\\" + longName + "\\leaf").c_str()));
    EXPECT_EQ(1, store.DeleteTree(base, CString("long")));
    EXPECT_FALSE(KeyExists("long"));
    RegCloseKey(base);

    // The empty path is the store's own key.
    CRegistryStore own((std::string(kBasePath) + "\\own").c_str());
    ASSERT_EQ(1, own.WriteDword("x\\y", "v", 1));
    // On the path form an empty path deletes the store's own key along with everything below it.
    EXPECT_EQ(1, own.DeleteTree(""));
    EXPECT_FALSE(KeyExists("own"));
}

TEST(RegistryStoreGuard, AppEventsOfTheUserSurvive) {
    // A marker below the real key; the guard must leave the whole tree in place.
    HKEY marker = nullptr;
    // A marker is created below the real AppEvents key so that any deletion of the tree would show
    // up.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "AppEvents\\NerixMarker", 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &marker, nullptr));
    RegCloseKey(marker);
    CRegistryStore user("HKEY_CURRENT_USER");
    EXPECT_EQ(0, user.DeleteTree(CString("AppEvents")));
    HKEY key = nullptr;
    // The marker must still be there after the refused DeleteTree.
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "AppEvents\\NerixMarker", 0, KEY_READ, &key));
    if (key)
        RegCloseKey(key);
    // Removes the marker so the user's key is left as it was.
    RegDeleteKeyA(HKEY_CURRENT_USER, "AppEvents\\NerixMarker");
}

TEST(RegistryStoreGuard, RefusesTopLevelKeys) {
    RecordingStore machine("HKEY_LOCAL_MACHINE");
    // Each of these names directly below the bare root is refused, in any letter case, along with
    // a blank, an empty path and a lone backslash.
    for (const char* path : {"Software", "software", "\\", "", "  ", "SYSTEM", ".default", "Control Panel", "CLSID",
                             "AppEvent", "AppEvents", "appevents", "EUDC", "Hardware", "Network", "Security"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(0, machine.DeleteTree(CString(path)));
    }
    // A refused name must never reach the HKEY-level deletion.
    EXPECT_TRUE(machine.m_deleted.empty());
    EXPECT_EQ(1, machine.DeleteTree(CString("Software\\X")));
    EXPECT_EQ(1, machine.DeleteTree(CString("\\SoftwareX\\")));
    // Deeper paths and names off the list pass through; the recorded name has its outer
    // backslashes trimmed.
    EXPECT_EQ((std::vector<std::string>{"Software\\X", "SoftwareX"}), machine.m_deleted);

    // Below a base key the same names are ordinary sub-keys.
    RecordingStore below("HKEY_CURRENT_USER\\Software\\A");
    EXPECT_EQ(1, below.DeleteTree(CString("Software")));
    EXPECT_EQ(1, below.DeleteTree(CString("")));
    // Below a base key, "Software" resolves to Software\A\Software, and an empty path is the base
    // key itself.
    EXPECT_EQ((std::vector<std::string>{"Software\\A\\Software", "Software\\A"}), below.m_deleted);
}
