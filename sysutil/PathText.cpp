#include "sysutil/PathText.h"

#include <cstring>
#include <string>

namespace {

// Lead bytes as the path scanners here take them.
bool IsPathLead(unsigned char c) {
    return (c >= 0x80 && c <= 0x9F) || c >= 0xE0;
}

// The text without double quotes; a lead byte takes the byte after it along.
std::string WithoutQuotes(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsPathLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            out += s[i++];
            out += s[i];
        } else if (s[i] != '"') {
            out += s[i];
        }
    }
    return out;
}

// End of the path component that starts at i: the next backslash that is not a trail byte.
size_t ComponentEnd(const std::string& s, size_t i) {
    while (i < s.size() && s[i] != '\\')
        i += (IsPathLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    return i;
}

} // namespace

CString CleanPathText(const CString& path, bool* unc) {
    CString trimmed = path;
    trimmed.Trim();
    CString unquoted(WithoutQuotes(trimmed.Str()));
    unquoted.Trim();
    const std::string& s = unquoted.Str();
    const size_t n = s.size();
    std::string out;
    out.reserve(n);
    size_t i = 0;
    bool prevBackslash = false;
    bool isUnc = false;
    if (n >= 4 && s.compare(0, 4, "\\\\?\\") == 0) {
        i = 4;
    } else if (n >= 2 && s[0] == '\\' && s[1] == '\\') {
        out = "\\\\";
        i = 2;
        prevBackslash = true;
        isUnc = true;
    }
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsPathLead(c)) {
            // A lead byte cut off by the end of the text is copied alone.
            out += s[i++];
            if (i < n)
                out += s[i++];
            prevBackslash = false;
            continue;
        }
        if (!(c == '\\' && prevBackslash))
            out += static_cast<char>(c);
        prevBackslash = c == '\\';
        ++i;
    }
    if (unc)
        *unc = isUnc;
    CString result(out);
    result.Trim();
    // Three backslashes and "?\" collapse into a long-path prefix: drop it as well.
    if (result.Left(4) == "\\\\?\\")
        return CleanPathText(result.Mid(4), unc);
    return result;
}

CString UncShareRoot(const CString& cleaned) {
    const std::string& s = cleaned.Str();
    if (s.size() < 2 || s[0] != '\\' || s[1] != '\\')
        return CString();
    size_t serverEnd = ComponentEnd(s, 2);
    if (serverEnd == 2 || serverEnd >= s.size())
        return CString();
    size_t shareEnd = ComponentEnd(s, serverEnd + 1);
    if (shareEnd == serverEnd + 1)
        return CString();
    return CString(s.substr(0, shareEnd));
}

long LastBackslash(const char* s, size_t n) {
    long found = -1;
    for (size_t i = 0; i < n && s[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\')
            found = static_cast<long>(i);
        else if ((c >= 0x80 && c <= 0xA0) || c >= 0xE0) {
            if (i + 1 >= n || !s[i + 1])
                break;
            ++i;
        }
    }
    return found;
}
