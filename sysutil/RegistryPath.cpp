#include "sysutil/RegistryPath.h"

#include "framework/Mbcs.h"

namespace {

struct RootName {
    const char* name;
    int length;
    RegistryRoot root;
};

const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", 17, kRootClassesRoot},
    {"HKEY_CURRENT_USER", 17, kRootCurrentUser},
    {"HKEY_LOCAL_MACHINE", 18, kRootLocalMachine},
    {"HKEY_USERS", 10, kRootUsers},
};

// Top-level keys that a path may never delete as a whole ("AppEvent" as well as the real
// "AppEvents").
const char* const kProtected[] = {"AppEvents", "AppEvent", "Control Panel", "EUDC",     "Software", "Hardware",
                                  "CLSID",     "Network",  "System",        "Security", ".Default"};

} // namespace

CString& NormalizeRegistryPath(CString& text) {
    const char* s = text.GetString();
    const size_t n = static_cast<size_t>(text.GetLength());
    // Blanks and backslashes may alternate at either end: all of them go. At the front every
    // byte starts a character; at the back a trail byte 0x5C or 0x20 is no character of its own,
    // so the end is found from the character starts, in one pass.
    size_t first = 0;
    while (first < n && (s[first] == '\\' || mbcs::IsSpace(static_cast<unsigned char>(s[first]))))
        ++first;
    size_t end = first;
    for (size_t i = first; i < n;) {
        const size_t len = mbcs::CharLen(s, i, n);
        if (len == 2 || (s[i] != '\\' && !mbcs::IsSpace(static_cast<unsigned char>(s[i]))))
            end = i + len;
        i += len;
    }
    text = text.Mid(static_cast<int>(first), static_cast<int>(end - first));
    return text;
}

RegistryRoot SplitRegistryRoot(const CString& normalized, CString* rest) {
    rest->Empty();
    for (const RootName& r : kRoots) {
        if (normalized.Left(r.length).CompareNoCase(r.name) != 0)
            continue;
        // Skip the name and the one character after it, whatever it is.
        if (normalized.GetLength() > r.length + 1) {
            size_t separator = mbcs::CharLen(normalized.GetString(), static_cast<size_t>(r.length),
                                             static_cast<size_t>(normalized.GetLength()));
            *rest = normalized.Mid(r.length + static_cast<int>(separator));
        }
        return r.root;
    }
    *rest = normalized;
    return kRootNone;
}

std::vector<CString> RegistryKeyNames(const CString& subKey) {
    std::vector<CString> names;
    const char* s = subKey.GetString();
    size_t n = static_cast<size_t>(subKey.GetLength());
    size_t start = 0;
    for (size_t i = 0; i <= n;) {
        if (i == n || s[i] == '\\') {
            if (i > start)
                names.emplace_back(s + start, static_cast<int>(i - start));
            start = ++i;
            continue;
        }
        i += mbcs::CharLen(s, i, n);
    }
    return names;
}

int MayDeleteRegistryTree(const CString& subKey) {
    std::vector<CString> names = RegistryKeyNames(subKey);
    if (names.empty())
        return 0;
    if (names.size() > 1)
        return 1;
    for (const char* name : kProtected) {
        if (names[0].CompareNoCase(name) == 0)
            return 0;
    }
    return 1;
}
