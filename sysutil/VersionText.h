// The four numbers of a version text ("1.2.3.4", "1, 2, 3, 4", "v2 build 17").
// Pure: no platform headers, builds natively.
#pragma once
#include <cstddef>

// Runs of digits are the numbers, anything else separates them; parts that are missing read 0,
// a number above 2147483647 reads 2147483647. Reads n bytes of text (NULs included).
void ParseVersionNumbers(const char* text, size_t n, int numbers[4]);
