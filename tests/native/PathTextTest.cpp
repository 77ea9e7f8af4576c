// Cleaning of path text and the share of a UNC path, with the trail byte 0x5C of 表 and ソ.
#include <gtest/gtest.h>

#include <random>

#include "sysutil/PathText.h"

namespace {
// Each is a lead byte followed by 0x5C, the backslash code, so a byte-wise scan would take the
// second half of the character for a separator.
const char kHyo[] = "\x95\x5C"; // 表
const char kSo[] = "\x83\x5C";  // ソ
// Joining separate pieces keeps a hex escape such as \x5C from taking in hex digits that follow it
// in the same literal.
std::string S(std::initializer_list<const char*> parts) {
    std::string s;
    for (const char* p : parts)
        s += p;
    return s;
}
} // namespace

// Cleaning trims blanks, removes every quote, drops a long-path prefix, collapses runs of
// backslashes except the two that open a UNC path, and reports whether the result is UNC; a 0x5C
// trail byte is never taken for a backslash.
TEST(PathText, Cleaning) {
    struct Case {
        std::string in, out;
        bool unc;
    } cases[] = {
        {"  \"C:\\\\dir\\\\\\file.txt\"  ", "C:\\dir\\file.txt", false},
        {"C:\\a\"b\"\\c", "C:\\ab\\c", false},
        {"\\\\?\\C:\\long\\\\path", "C:\\long\\path", false},
        {"\"\\\\?\\C:\\x\"", "C:\\x", false},
        {"\\\\server\\share\\\\dir", "\\\\server\\share\\dir", true},
        {"\"\\\\server\\share\\dir\"", "\\\\server\\share\\dir", true},
        {" \" \\\\server\\share\" ", "\\\\server\\share", true},
        {"\\\\\\\\server\\share", "\\\\server\\share", true},
        {"\"\\\\\\?\\", "", false}, // an extra backslash hides the long-path prefix
        {"\\\\\\?\\C:\\x", "C:\\x", false},
        {"\\\"\\server", "\\\\server", true}, // the quote goes first
        {S({"C:\\", kHyo, "\\\\", kSo, "\\x"}), S({"C:\\", kHyo, "\\", kSo, "\\x"}), false},
        {S({"\\\\", kHyo, "\\", kSo, "\\\\x"}), S({"\\\\", kHyo, "\\", kSo, "\\x"}), true},
        {S({"C:\\", kSo}), S({"C:\\", kSo}), false},
        {"C:\\a\x95", "C:\\a\x95", false}, // lead byte cut off by the end of the text
        {"\x95\"", "\x95\"", false},       // a quote after a lead byte is its second byte
        {" \t ", "", false},
        {"\"\"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The flag starts at the opposite of the expected value, so each case shows the function
        // writes it whether the answer is true or false.
        bool unc = !c.unc;
        EXPECT_EQ(CString(c.out), CleanPathText(CString(c.in), &unc));
        EXPECT_EQ(c.unc, unc);
    }
}

// The share is the leading \\server\share with no trailing backslash or deeper path; it is empty
// when the server or share is missing or the path is not UNC, and the trail bytes inside the
// server and share names are not separators.
TEST(PathText, ShareOfAUncPath) {
    struct Case {
        std::string in, share;
    } cases[] = {
        {"\\\\server\\share\\new\\dir", "\\\\server\\share"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {S({"\\\\", kHyo, "\\", kSo, kHyo, "\\x"}), S({"\\\\", kHyo, "\\", kSo, kHyo})},
        {"\\\\server", ""},
        {"\\\\server\\", ""},
        {"\\\\\\share", ""},
        {"C:\\server\\share", ""},
        {"\\\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CString(c.share), UncShareRoot(CString(c.in)));
    }
}

// The result is the index of the last backslash that is a whole character, or -1 if there is none;
// in "a\\\x95\x5C" the final 0x5C belongs to 0x95, so the answer is 1, and a NUL ends the scan
// even before the given length.
TEST(PathText, LastBackslashNeverTakesATrailByte) {
    struct Case {
        const char* name;
        std::string in;
        long found;
    } cases[] = {
        {"plain", "a\\b\\c", 3},
        {"none", "abc", -1},
        {"trail byte 0x5C after a lead byte", std::string("a\\\x95\x5C"), 1},
        {"0xA0 leads too", std::string("\\\xA0\x5C"), 0},
        {"0xE0-0xFF lead", std::string("\xFC\x5C\\"), 2},
        {"a lead byte at the end stops the scan", std::string("a\\\x81"), 1},
        {"a NUL ends the text", std::string("a\\b\0\\", 5), 1},
        {"a NUL after a lead byte stops the scan", std::string("\\\x81\0\\", 4), 0},
        {"empty", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, LastBackslash(c.in.data(), c.in.size()));
    }
}

// Random strings of up to 15 bytes from this alphabet mix separators, quotes, blanks and lead
// bytes with 0x5C trails.
TEST(PathText, ArbitraryTextStaysInsideItsBytes) {
    static const char kBytes[] = {'\\', '"', '?', ' ', 'a', ':', '\x95', '\x5C', '\x83', '\xE0', '\x80', '\t'};
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i) {
        std::string s(rng() % 16, '\0');
        for (char& c : s)
            c = kBytes[rng() % sizeof kBytes];
        bool unc = false;
        CString clean = CleanPathText(CString(s), &unc);
        // Cleaning only removes or collapses, so it never makes the text longer.
        EXPECT_LE(clean.GetLength(), static_cast<int>(s.size()));
        CString share = UncShareRoot(clean);
        // A share is found only in a path cleaned as UNC, and it is a prefix of that path.
        if (!share.IsEmpty()) {
            EXPECT_TRUE(unc);
            EXPECT_EQ(clean.Left(share.GetLength()), share);
        }
        // No quote and no doubled backslash is left, but for the start of a UNC path.
        const std::string& t = clean.Str();
        for (size_t k = 0; k < t.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(t[k]);
            // Lead bytes here are 0x80–0x9F and 0xE0 up; the byte after one is skipped, so a quote
            // or 0x5C trail is not counted.
            if ((c >= 0x80 && c <= 0x9F) || c >= 0xE0) {
                ++k;
                continue;
            }
            EXPECT_NE('"', t[k]) << t;
            // A doubled backslash may remain only at offset 0 of a UNC path.
            if (c == '\\' && k + 1 < t.size() && t[k + 1] == '\\') {
                EXPECT_TRUE(unc && k == 0) << t;
            }
        }
    }
}
