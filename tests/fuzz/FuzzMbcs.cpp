// The code-page-932 scanners and the byte-string operations: nothing reads outside the text,
// and no result cuts a double-byte character.
#include <algorithm>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "framework/Mbcs.h"
#include "framework/String.h"

namespace {

// Offsets where a character starts, the end included.
std::vector<size_t> Boundaries(const char* s, size_t n) {
    // The offsets come out ascending, which binary_search in IsBoundary relies on; "a\x95\x5Cz"
    // gives 0, 1, 3, 4.
    std::vector<size_t> at;
    for (size_t i = 0; i < n; i += mbcs::CharLen(s, i, n))
        at.push_back(i);
    at.push_back(n);
    return at;
}

// The bytes of a vector; an empty one still gets a valid address (memcmp wants one).
char* At(std::vector<char>& v) {
    // One static byte shared by every empty vector; comparisons of length zero read nothing from
    // it.
    static char none[1];
    return v.empty() ? none : v.data();
}

bool IsBoundary(const std::vector<size_t>& at, size_t i) {
    return std::binary_search(at.begin(), at.end(), i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    // The first two bytes give limit and start, each 0 to 255; then come up to 256 bytes of text
    // and up to 8 of pattern, split at 0xFF 0xFE.
    size_t limit = in.U8();
    size_t start = in.U8();
    std::string text = in.Piece(256);
    std::string sub = in.Piece(8);
    // Exactly sized heap copies, so a read one past the end is caught.
    std::vector<char> buf(text.begin(), text.end());
    std::vector<char> pat(sub.begin(), sub.end());
    const char* s = At(buf);
    size_t n = buf.size();
    std::vector<size_t> at = Boundaries(s, n);

    // The list holds one offset per character plus the end, so the count is its size minus one.
    FUZZ_CHECK(mbcs::CharCount(s, n) == at.size() - 1);
    size_t cut = mbcs::CutAtCharBoundary(s, n, limit);
    FUZZ_CHECK(cut <= limit && cut <= n && IsBoundary(at, cut));
    // A cut may back off by at most one byte, the lead of a pair the limit would split:
    // "a\x95\x5C" with limit 2 cuts at 1.
    FUZZ_CHECK(cut == std::min(limit, n) || cut + 1 == std::min(limit, n));

    long found = mbcs::Find(s, n, At(pat), pat.size(), start);
    if (found >= 0) {
        size_t f = static_cast<size_t>(found);
        FUZZ_CHECK(f >= start && IsBoundary(at, f) && f + pat.size() <= n);
        FUZZ_CHECK(std::memcmp(s + f, At(pat), pat.size()) == 0);
    } else {
        // With no match, no boundary at or after start may hold the pattern, so Find cannot have
        // skipped one.
        for (size_t b : at)
            FUZZ_CHECK(b < start || b + pat.size() > n || std::memcmp(s + b, At(pat), pat.size()) != 0);
    }
    // A backslash found must be a real one on a boundary, not the trail byte of a pair such as
    // 0x95 0x5C.
    long back = mbcs::ReverseFind(s, n, '\\');
    if (back >= 0)
        FUZZ_CHECK(s[back] == '\\' && IsBoundary(at, static_cast<size_t>(back)));

    // Case changes keep every character's length and leave double-byte characters alone.
    std::vector<char> upper = buf, lower = buf;
    mbcs::ToUpper(At(upper), upper.size());
    mbcs::ToLower(At(lower), lower.size());
    FUZZ_CHECK(Boundaries(At(upper), n) == at && Boundaries(At(lower), n) == at);
    for (size_t k = 0; k + 1 < at.size(); ++k) {
        // Two-byte characters must come through the upper-case copy byte for byte.
        if (at[k + 1] - at[k] == 2)
            FUZZ_CHECK(std::memcmp(At(upper) + at[k], s + at[k], 2) == 0);
    }
    FUZZ_CHECK(mbcs::CompareNoCase(s, n, At(upper), n) == 0);
    FUZZ_CHECK(mbcs::CompareNoCase(At(lower), n, At(upper), n) == 0);
    // Comparing in both orders must give opposite signs, or zero both ways.
    int order = mbcs::CompareNoCase(s, n, At(pat), pat.size());
    int reverse = mbcs::CompareNoCase(At(pat), pat.size(), s, n);
    FUZZ_CHECK((order < 0) == (reverse > 0) && (order == 0) == (reverse == 0));

    // The string class on the same bytes.
    CString str(text);
    CString trimmed = str;
    trimmed.Trim();
    // find gives the first occurrence of the trimmed text; both of its ends must sit on
    // boundaries.
    size_t left = text.find(trimmed.Str());
    FUZZ_CHECK(trimmed.IsEmpty() || (left != std::string::npos && IsBoundary(at, left) &&
                                     IsBoundary(at, left + static_cast<size_t>(trimmed.GetLength()))));
    CString right = str;
    right.TrimRight();
    // Right-trimming keeps a boundary as the new length, even when the last byte is a trail byte
    // equal to a blank.
    FUZZ_CHECK(IsBoundary(at, static_cast<size_t>(right.GetLength())));
    int pos = str.Find(CString(sub).GetString(), static_cast<int>(start));
    if (pos >= 0)
        FUZZ_CHECK(IsBoundary(at, static_cast<size_t>(pos)));
    int last = str.ReverseFind('\\');
    if (last >= 0)
        FUZZ_CHECK(IsBoundary(at, static_cast<size_t>(last)));
    CString replaced = str;
    replaced.Replace("\\", "/");
    // Only one-byte backslashes are replaced, each by one byte, so the length and the boundaries
    // stay; a changed trail byte would move them.
    FUZZ_CHECK(replaced.GetLength() == str.GetLength());
    FUZZ_CHECK(Boundaries(replaced.GetString(), n) == at);
    CString upperStr = str;
    upperStr.MakeUpper();
    // The string class must upper-case exactly as mbcs::ToUpper does.
    FUZZ_CHECK(std::memcmp(upperStr.GetString(), At(upper), n) == 0);
    // count runs from 0 to n + 1, one past the end, so Left and Mid see an oversized count too;
    // with n 3 and count 4, Left gives 3 bytes and Mid none.
    int count = static_cast<int>(limit % (n + 2));
    FUZZ_CHECK(str.Left(count).GetLength() + str.Mid(count).GetLength() == static_cast<int>(n));
    (void)str.Right(count);
    (void)str.Mid(count, static_cast<int>(start));
    // The remaining calls have no property to hold; they run so that a read or write outside the
    // text stops the run.
    CString inserted = str;
    inserted.Insert(count, sub.c_str());
    CString deleted = str;
    deleted.Delete(count, static_cast<int>(start));
    CString formatted;
    formatted.Format("%s|%d", str.GetString(), count);
    return 0;
}
