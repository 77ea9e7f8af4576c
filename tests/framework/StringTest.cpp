#include <gtest/gtest.h>

#include "framework/String.h"

// 表 is 0x95 0x5C and ソ is 0x83 0x5C: their trail byte is a backslash.
static const char kHyo[] = "\x95\x5C";
static const char kSo[] = "\x83\x5C";

TEST(CString, ScannersNeverStopOnATrailByte) {
    CString path = CString("C:") + kHyo + kSo;  // no real backslash
    EXPECT_EQ(-1, path.Find('\\'));
    EXPECT_EQ(-1, path.ReverseFind('\\'));
    path += "\\x";
    EXPECT_EQ(6, path.Find('\\'));
    EXPECT_EQ(6, path.ReverseFind('\\'));
    EXPECT_EQ(-1, CString(kHyo).Find("\\"));
}

TEST(CString, CaseMappingLeavesDoubleByteCharactersAlone) {
    // The trail byte of ア (0x83 0x41) is 'A' and must not become 'a'.
    CString s = CString("ab\x83\x41z");
    s.MakeLower();
    EXPECT_EQ(CString("ab\x83\x41z"), s);
    s.MakeUpper();
    EXPECT_EQ(CString("AB\x83\x41Z"), s);
    EXPECT_EQ(0, CString("HKEY_Classes_Root").CompareNoCase("hkey_classes_ROOT"));
    EXPECT_NE(0, CString("\x83\x41").CompareNoCase("\x83\x61"));
}

TEST(CString, TrimAndFormat) {
    CString s = " \t a b \r\n";
    s.Trim();
    EXPECT_EQ(CString("a b"), s);
    s.Format("%08X%s", 0x5C3E91DAu, "pc01");
    EXPECT_EQ(CString("5C3E91DApc01"), s);
    EXPECT_EQ(CString("b"), CString("a,b").Mid(2));
    EXPECT_EQ(CString(""), CString("ab").Mid(5));
}

TEST(CString, ReplaceWorksOnWholeCharacters) {
    CString s = CString("1.2") + kSo + ".3";
    EXPECT_EQ(2, s.Replace(".", "P"));
    EXPECT_EQ(CString("1P2") + kSo + "P3", s);
}
