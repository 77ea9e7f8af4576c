/*
 * Checks GetFileVersionNumbers, LoadVersionBlock, QueryVersionString and FreeVersionBlock against
 * prepared DLLs stored beside the test executable. It covers odd version texts, a fallback
 * language block, strings in the block's language, and files that have no version resource or do
 * not exist.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "sysutil/VersionInfo.h"

namespace {

// Builds the full path of a file in the test program's own folder.
CString Beside(const char* name) {
    return CString((ProgramDirectory() + name).c_str());
}

} // namespace

TEST(VersionInfo, NumbersComeFromTheFileVersionText) {
    struct Case {
        const char* file;
        int a, b, c, d;
    } cases[] = {
        {"ver_two_parts.dll", 2, 1, 0, 0}, // "2.1"
        {"ver_blanks.dll", 7, 0, 3, 12},   // " 7.0.3.12 "
        {"ver_letter.dll", 1, 0, 5, 0},    // "1.0a.5"
        {"ver_fallback.dll", 3, 4, 5, 6},  // only under 041104E4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The values start at -1, so any output the call leaves unset makes the checks fail.
        int a = -1, b = -1, cc = -1, d = -1;
        // The path is cleaned first: quotes and blanks do not matter.
        ASSERT_EQ(1, GetFileVersionNumbers(" \"" + Beside(c.file) + "\" ", &a, &b, &cc, &d));
        EXPECT_EQ(c.a, a);
        EXPECT_EQ(c.b, b);
        EXPECT_EQ(c.c, cc);
        EXPECT_EQ(c.d, d);
    }
}

TEST(VersionInfo, StringsInTheBlocksLanguage) {
    for (const char* file : {"ver_two_parts.dll", "ver_fallback.dll"}) {
        SCOPED_TRACE(file);
        // The block from LoadVersionBlock stays in use for the queries and must be given back
        // through FreeVersionBlock.
        void* block = LoadVersionBlock(Beside(file));
        ASSERT_NE(nullptr, block);
        CString text;
        EXPECT_EQ(1, QueryVersionString(block, "ProductName", text));
        EXPECT_EQ(CString("表示ソフト"), text);
        // An entry that is not present returns 0.
        EXPECT_EQ(0, QueryVersionString(block, "NoSuchEntry", text));
        FreeVersionBlock(block);
    }
    CString text;
    // A null block returns 0 instead of failing.
    EXPECT_EQ(0, QueryVersionString(nullptr, "FileVersion", text));
}

TEST(VersionInfo, FilesWithoutAVersionResource) {
    // The test program itself carries none.
    CString self = Beside("sysutil_tests.exe");
    EXPECT_EQ(nullptr, LoadVersionBlock(self));
    EXPECT_EQ(nullptr, LoadVersionBlock(Beside("missing.dll")));
    // These distinct starting values show that failed calls leave every output unchanged.
    int a = 11, b = 12, c = 13, d = 14;
    EXPECT_EQ(0, GetFileVersionNumbers(self, &a, &b, &c, &d));
    EXPECT_EQ(0, GetFileVersionNumbers(Beside("missing.dll"), &a, &b, &c, &d));
    EXPECT_EQ(11, a);
    EXPECT_EQ(12, b);
    EXPECT_EQ(13, c);
    EXPECT_EQ(14, d);
}
