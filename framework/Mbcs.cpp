/*
 * Implements the code page 932 scans declared in Mbcs.h. Each function walks the bytes from the
 * start with CharLen, so a double-byte character is stepped over as one unit and its trail byte is
 * never read as a character of its own.
 */
#include "framework/Mbcs.h"

namespace mbcs {

size_t CharCount(const char* s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < n; i += CharLen(s, i, n))
        ++count;
    return count;
}

static void MapCase(char* s, size_t n, bool upper) {
    for (size_t i = 0; i < n;) {
        size_t len = CharLen(s, i, n);
        if (len == 1) {
            char c = s[i];
            if (upper && c >= 'a' && c <= 'z')
                s[i] = static_cast<char>(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                s[i] = static_cast<char>(c - 'A' + 'a');
        }
        i += len;
    }
}

void ToUpper(char* s, size_t n) {
    MapCase(s, n, true);
}
void ToLower(char* s, size_t n) {
    MapCase(s, n, false);
}

long Find(const char* s, size_t n, const char* sub, size_t m, size_t start) {
    // A start inside a double-byte character is rounded up. With a lead byte at 0 and start 1, the
    // loop skips i=0 and first tests i=2.
    for (size_t i = 0; i < n; i += CharLen(s, i, n)) {
        if (i < start)
            continue;
        // Once fewer than m bytes remain, no later boundary can hold the pattern either.
        if (m > n - i)
            return -1;
        size_t k = 0;
        while (k < m && s[i + k] == sub[k])
            ++k;
        if (k == m)
            return static_cast<long>(i);
    }
    // Only an empty pattern gets here with start <= n: the next boundary is the end.
    return (m == 0 && start <= n) ? static_cast<long>(n) : -1;
}

long ReverseFind(const char* s, size_t n, char ch) {
    long found = -1;
    for (size_t i = 0; i < n;) {
        size_t len = CharLen(s, i, n);
        if (len == 1 && s[i] == ch)
            found = static_cast<long>(i);
        i += len;
    }
    return found;
}

static unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

int CompareNoCase(const char* a, size_t na, const char* b, size_t nb) {
    size_t i = 0;
    bool trailA = false;
    while (i < na && i < nb) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (!trailA) {
            ca = FoldAscii(ca);
            cb = FoldAscii(cb);
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // The byte after a lead byte of a is compared unfolded; b has the same lead byte there,
        // since all earlier bytes matched.
        trailA = !trailA && IsLeadByte(static_cast<unsigned char>(a[i]));
        ++i;
    }
    if (na == nb)
        return 0;
    return na < nb ? -1 : 1;
}

size_t CutAtCharBoundary(const char* s, size_t n, size_t limit) {
    if (limit >= n)
        return n;
    size_t i = 0;
    while (i < limit) {
        size_t len = CharLen(s, i, n);
        // For "A" followed by a two-byte character (n 3) and limit 2, i reaches 1 and the
        // character would end at 3, so 1 is returned.
        if (i + len > limit)
            break;
        i += len;
    }
    return i;
}

} // namespace mbcs
