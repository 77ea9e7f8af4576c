// Path text cleaning: idempotent, no double-byte character cut, no quote and no run of
// backslashes left (but the two that begin a UNC path), a UNC root that prefixes its path.
#include <string>

#include "FuzzInput.h"
#include "sysutil/PathText.h"

namespace {

bool IsPathLead(unsigned char c) {
    return (c >= 0x80 && c <= 0x9F) || c >= 0xE0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    CString path(in.Rest());
    bool unc = false;
    CString cleaned = CleanPathText(path, &unc);
    FUZZ_CHECK(cleaned.GetLength() <= path.GetLength());
    bool again = false;
    FUZZ_CHECK(CleanPathText(cleaned, &again) == cleaned);
    FUZZ_CHECK(again == unc);
    FUZZ_CHECK(unc == (cleaned.Left(2) == "\\\\"));
    const std::string& s = cleaned.Str();
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsPathLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        FUZZ_CHECK(s[i] != '"');
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\')
            FUZZ_CHECK(i == 0);
    }
    CString root = UncShareRoot(cleaned);
    if (!root.IsEmpty())
        FUZZ_CHECK(unc && cleaned.Str().compare(0, root.Str().size(), root.Str()) == 0);
    return 0;
}
