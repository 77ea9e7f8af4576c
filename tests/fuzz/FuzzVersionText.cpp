// The version-number text parser: four numbers from any text, and numbers written out read
// back the same whatever separates them.
#include <climits>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "sysutil/VersionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    int written[4];
    for (int& w : written)
        w = static_cast<int>(in.U32() & 0x7FFFFFFF);
    std::string separator = in.Piece(4);
    std::string text = in.Rest();
    std::vector<char> exact(text.begin(), text.end());
    // Starting at -1 makes any slot the parser leaves unset fail the check below.
    int numbers[4] = {-1, -1, -1, -1};
    ParseVersionNumbers(exact.data(), exact.size(), numbers);
    for (int value : numbers)
        FUZZ_CHECK(value >= 0);

    // The separator must be non-empty and contain no digit, or neighbouring numbers would run
    // together: 1 and 5 with no separator read as 15.
    bool digitFree = !separator.empty();
    for (char c : separator)
        digitFree = digitFree && (c < '0' || c > '9');
    if (!digitFree)
        return 0;
    // For example, {7, 0, 12, 3} with the separator "-" becomes "7-0-12-3".
    std::string line = std::to_string(written[0]);
    for (int k = 1; k < 4; ++k)
        line += separator + std::to_string(written[k]);
    int back[4];
    ParseVersionNumbers(line.data(), line.size(), back);
    for (int k = 0; k < 4; ++k)
        FUZZ_CHECK(back[k] == written[k]);
    return 0;
}
