// Registry path text and the DeleteTree guard: normalised ends, root names, and 100,000
// generated paths (random case, blanks, runs of backslashes, 0x5C trail bytes) against the key
// names as the registry reads them.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "sysutil/RegistryPath.h"
#include "sysutil/VersionText.h"

namespace {
const char kHyo[] = "\x95\x5C"; // 表
const char kSo[] = "\x83\x5C";  // ソ
const char* const kProtected[] = {"AppEvents", "AppEvent", "Control Panel", "EUDC",     "Software", "Hardware",
                                  "CLSID",     "Network",  "System",        "Security", ".Default"};
} // namespace

TEST(RegistryPath, NormalisedEndsAndRoots) {
    struct Case {
        std::string in, normalized;
        RegistryRoot root;
        std::string rest;
    } cases[] = {
        {" \\HKEY_CURRENT_USER\\Software\\Nerix\\\\ ", "HKEY_CURRENT_USER\\Software\\Nerix", kRootCurrentUser,
         "Software\\Nerix"},
        {"Software \\ \\\t", "Software", kRootNone, "Software"}, // blanks and backslashes taken turn about
        {std::string("Key") + kHyo, std::string("Key") + kHyo, kRootNone, std::string("Key") + kHyo},
        {std::string("Key") + kSo + "\\", std::string("Key") + kSo, kRootNone, std::string("Key") + kSo},
        {"hkey_classes_root\\\\CLSID", "hkey_classes_root\\\\CLSID", kRootClassesRoot, "\\CLSID"},
        {"HKEY_USERS", "HKEY_USERS", kRootUsers, ""},
        {"HKEY_LOCAL_MACHINEX", "HKEY_LOCAL_MACHINEX", kRootLocalMachine, ""},
        {"HKEY_LOCAL", "HKEY_LOCAL", kRootNone, "HKEY_LOCAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CString text(c.in);
        EXPECT_EQ(CString(c.normalized), NormalizeRegistryPath(text));
        CString rest;
        EXPECT_EQ(c.root, SplitRegistryRoot(text, &rest));
        EXPECT_EQ(CString(c.rest), rest);
    }
}

TEST(RegistryPath, GuardRefusesTopLevelKeysHoweverWritten) {
    for (const char* name : {"Software", "sOFTWARE", "\\CLSID", "\\\\clsid\\\\", ".default", "Control Panel", "", "\\"})
        EXPECT_EQ(0, MayDeleteRegistryTree(name)) << name;
    for (std::string name : {std::string("Software\\Nerix"), std::string("\\\\CLSID\\\\{x}"), std::string("Software "),
                             std::string(kHyo), std::string("Softwar") + kSo, std::string("Software2")})
        EXPECT_EQ(1, MayDeleteRegistryTree(CString(name))) << name;
}

namespace {

std::string RandomCase(std::mt19937& rng, std::string s) {
    for (char& c : s)
        if (rng() & 1)
            c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    return s;
}

// A run of blanks and backslashes, as a path may carry at either end.
std::string Ends(std::mt19937& rng) {
    static const char kChars[] = {' ', '\t', '\\', '\\'};
    std::string s;
    for (int n = static_cast<int>(rng() % 4); n > 0; --n)
        s += kChars[rng() % 4];
    return s;
}

// A key name that is no protected one: letters, blanks inside, double-byte characters whose
// second byte is 0x5C.
std::string PlainName(std::mt19937& rng) {
    std::string s;
    for (int n = 1 + static_cast<int>(rng() % 6); n > 0; --n) {
        switch (rng() % 4) {
        case 0:
            s += kHyo;
            break;
        case 1:
            s += kSo;
            break;
        case 2:
            if (!s.empty())
                s += ' ';
            break;
        default:
            s += static_cast<char>('a' + rng() % 26);
            break;
        }
    }
    if (s.empty() || s.back() == ' ')
        s += 'k';
    return s;
}

} // namespace

TEST(RegistryPath, GuardPropertyOnGeneratedPaths) {
    std::mt19937 rng(16);
    int refused = 0;
    for (int i = 0; i < 100000; ++i) {
        // The key names as written, then joined with runs of backslashes.
        std::vector<std::string> names;
        bool protectedOnly = false;
        int count = static_cast<int>(rng() % 4);
        for (int k = 0; k < count; ++k) {
            if (rng() % 3 == 0)
                names.push_back(RandomCase(rng, kProtected[rng() % 11]));
            else
                names.push_back(PlainName(rng));
        }
        std::string path = Ends(rng);
        if (rng() % 2)
            path += RandomCase(rng, "HKEY_CURRENT_USER") + "\\" + std::string(rng() % 3, '\\');
        for (size_t k = 0; k < names.size(); ++k)
            path += (k ? std::string(1 + rng() % 3, '\\') : std::string()) + names[k];
        path += Ends(rng);
        if (names.size() == 1) {
            for (const char* p : kProtected)
                protectedOnly = protectedOnly || CString(names[0]).CompareNoCase(p) == 0;
        }
        SCOPED_TRACE(path);

        CString text(path);
        NormalizeRegistryPath(text);
        CString subKey;
        SplitRegistryRoot(text, &subKey);
        std::vector<CString> read = RegistryKeyNames(subKey);
        ASSERT_EQ(names.size(), read.size());
        for (size_t k = 0; k < names.size(); ++k)
            ASSERT_EQ(CString(names[k]), read[k]);
        int allowed = MayDeleteRegistryTree(subKey);
        // A protected root is never deleted; what is allowed lies below a key or is no
        // protected root.
        ASSERT_EQ(!names.empty() && !protectedOnly, allowed == 1);
        refused += allowed ? 0 : 1;
    }
    EXPECT_GT(refused, 1000); // the generator reaches the refusals it is meant to try
}

TEST(VersionText, NumbersFromText) {
    struct Case {
        std::string text;
        int numbers[4];
    } cases[] = {
        {"1.2.3.4", {1, 2, 3, 4}}, {"5, 1, 2600, 0", {5, 1, 2600, 0}},       {"x1", {0, 1, 0, 0}},
        {"7", {7, 0, 0, 0}},       {"99999999999.2", {2147483647, 2, 0, 0}}, {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int out[4] = {-1, -1, -1, -1};
        ParseVersionNumbers(c.text.data(), c.text.size(), out);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.numbers[k], out[k]);
    }
}
