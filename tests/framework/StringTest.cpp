#include <gtest/gtest.h>

#include "framework/String.h"

// 表 is 0x95 0x5C and ソ is 0x83 0x5C: their trail byte is a backslash.
static const char kHyo[] = "\x95\x5C";
static const char kSo[] = "\x83\x5C";

TEST(CString, ScannersNeverStopOnATrailByte) {
    CString path = CString("C:") + kHyo + kSo; // no real backslash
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

TEST(CString, TrimRightKeepsDoubleByteCharactersWhole) {
    // Bytes read as characters from the start: a blank that is the second byte of a lead-byte
    // pair belongs to that character and stays.
    struct Case {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"a\x81\x20", "a\x81\x20"},     // lead byte and blank are one unit
        {"a\x81\x20 \t", "a\x81\x20"},  // the blanks after it go
        {"\x95\x5C  ", "\x95\x5C"},     // 表
        {"x\x83\x5C\r\n", "x\x83\x5C"}, // ソ
        {"a \x81", "a \x81"},           // a lead byte cut off by the end is a character
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CString s(c.text);
        s.TrimRight();
        EXPECT_EQ(CString(c.trimmed), s);
    }
}

TEST(CString, EmptyPatternIsFoundOnACharacterBoundary) {
    struct Case {
        const char* text;
        int start, expected;
    } cases[] = {
        {"\xFA\x63", 1, 2},                       // start on a trail byte: the next boundary
        {"\xFA\x63", 0, 0},   {"\xFA\x63", 2, 2}, // the end of the text is a boundary
        {"\xFA\x63", 3, -1},                      // past the end
        {"a\x95\x5Cz", 2, 3},                     // the trail byte of 表
        {"a\x95\x5Cz", 3, 3}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " from " << c.start);
        EXPECT_EQ(c.expected, CString(c.text).Find("", c.start));
    }
}
