// Code page 932 character rules shared by every scanner of the framework.
// Pure: no platform headers, builds natively.
#pragma once
#include <cstddef>

namespace mbcs {

// Lead byte of a double-byte character in code page 932.
inline bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// White space as the C library's isspace in the "C" locale: 0x09-0x0D and 0x20.
inline bool IsSpace(unsigned char c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

// Length in bytes of the character at s[i] within n bytes: 2 for a double-byte character,
// 1 otherwise (also for a lead byte cut off by the end of the text).
inline size_t CharLen(const char* s, size_t i, size_t n) {
    return (i + 1 < n && IsLeadByte(static_cast<unsigned char>(s[i]))) ? 2 : 1;
}

// Number of characters (a double-byte character counts once).
size_t CharCount(const char* s, size_t n);

// Upper or lower case of the single-byte ASCII letters; double-byte characters untouched.
void ToUpper(char* s, size_t n);
void ToLower(char* s, size_t n);

// Offset of the first occurrence of sub (length m) in s (length n) that starts on a character
// boundary at or after start; -1 when there is none. An empty pattern is found at the first
// boundary at or after start (the end of the text is one), or not at all past the end.
long Find(const char* s, size_t n, const char* sub, size_t m, size_t start);

// Offset of the last single-byte character ch (never a trail byte); -1 when there is none.
long ReverseFind(const char* s, size_t n, char ch);

// Compares ASCII letters without regard to case, byte for byte otherwise (double-byte
// characters are compared exactly). Returns <0, 0 or >0.
int CompareNoCase(const char* a, size_t na, const char* b, size_t nb);

// Largest length <= limit that does not end inside a double-byte character of s.
size_t CutAtCharBoundary(const char* s, size_t n, size_t limit);

} // namespace mbcs
