#include "sysutil/VersionText.h"

#include <climits>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void ParseVersionNumbers(const char* text, size_t n, int numbers[4]) {
    size_t i = 0;
    // "x1" has no first number: separators are skipped after a part, never before the first.
    for (int part = 0; part < 4; ++part) {
        long long value = 0;
        for (; i < n && IsDigit(text[i]); ++i) {
            if (value < INT_MAX)
                value = value * 10 + (text[i] - '0');
        }
        numbers[part] = value > INT_MAX ? INT_MAX : static_cast<int>(value);
        while (i < n && !IsDigit(text[i]))
            ++i;
    }
}
