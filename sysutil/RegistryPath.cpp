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
    // Blanks and backslashes may alternate at an end: strip both until neither is left.
    for (int before = -1; before != text.GetLength();) {
        before = text.GetLength();
        text.Trim();
        while (!text.IsEmpty() && text.GetAt(0) == '\\')
            text = text.Mid(1);
        const char* s = text.GetString();
        size_t n = static_cast<size_t>(text.GetLength());
        size_t last = 0;
        for (size_t i = 0; i < n; i += mbcs::CharLen(s, i, n))
            last = i;
        if (n > 0 && last == n - 1 && s[last] == '\\')
            text = text.Left(static_cast<int>(last));
    }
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
