// The registry path parser and the DeleteTree guard: normalising is idempotent, a root name
// is found in any case, and a path the guard allows names a key strictly below a root that is
// no well-known top-level key, however the registry reads its separators.
#include <cctype>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "framework/Mbcs.h"
#include "sysutil/RegistryPath.h"

namespace {

const char* const kProtected[] = {"appevents", "appevent", "control panel", "eudc",     "software", "hardware",
                                  "clsid",     "network",  "system",        "security", ".default"};

// The key names as the registry reads them, lower-cased: split at every backslash that is no
// trail byte, empty names dropped.
std::vector<std::string> ReadAsRegistry(const std::string& s) {
    std::vector<std::string> names(1);
    for (size_t i = 0; i < s.size();) {
        size_t len = mbcs::CharLen(s.data(), i, s.size());
        if (len == 1 && s[i] == '\\') {
            names.emplace_back();
        } else {
            for (size_t k = 0; k < len; ++k)
                names.back() += len == 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(s[i]))) : s[i + k];
        }
        i += len;
    }
    std::vector<std::string> kept;
    for (const std::string& n : names)
        if (!n.empty())
            kept.push_back(n);
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    std::string text = in.Rest();
    CString path(text);
    NormalizeRegistryPath(path);
    CString twice = path;
    NormalizeRegistryPath(twice);
    FUZZ_CHECK(twice == path);
    FUZZ_CHECK(path.IsEmpty() || (path.GetAt(0) != '\\' && !mbcs::IsSpace(static_cast<unsigned char>(path.GetAt(0)))));

    CString rest = "untouched";
    RegistryRoot root = SplitRegistryRoot(path, &rest);
    if (root == kRootNone) {
        FUZZ_CHECK(rest == path);
    } else {
        FUZZ_CHECK(path.GetLength() >= 10 && path.Left(5).CompareNoCase("HKEY_") == 0);
        FUZZ_CHECK(rest.GetLength() < path.GetLength());
    }

    std::vector<CString> names = RegistryKeyNames(rest);
    std::vector<std::string> read = ReadAsRegistry(rest.Str());
    FUZZ_CHECK(names.size() == read.size());
    int allowed = MayDeleteRegistryTree(rest);
    if (allowed) {
        FUZZ_CHECK(!read.empty());
        if (read.size() == 1)
            for (const char* name : kProtected)
                FUZZ_CHECK(read[0] != name);
    } else {
        FUZZ_CHECK(read.empty() || read.size() == 1);
    }
    return 0;
}
