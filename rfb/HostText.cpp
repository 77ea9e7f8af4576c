/*
 * Parses what a user types as a server address into a host and a port, and recognises loopback
 * literals without any name lookup. ParseHostText trims blanks and then picks one of three
 * branches: a bracketed IPv6 address, a bare IPv6 address, or a plain name. ParsePortPart turns
 * the tail into a port. ParseIpv6 checks address literals and uses ParseIpv4 for a trailing dotted
 * part. IsLoopbackLiteral reuses both address parsers before it compares the name.
 */
#include "rfb/HostText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace nxrfb {

namespace {

// Allows at most nine digits, so the value always fits and std::stol below cannot throw; an empty
// string is rejected, so ":" alone fails.
bool AllDigits(const std::string& s) {
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The part after the host: "" (5900), ":N" (display) or "::port".
bool ParsePortPart(const std::string& rest, int& port) {
    if (rest.empty()) {
        port = kDefaultPort;
        return true;
    }
    // Two colons give a literal port: "::5901" gives 5901, while "::0" and "::70000" fail.
    if (rest.compare(0, 2, "::") == 0) {
        const std::string digits = rest.substr(2);
        if (!AllDigits(digits))
            return false;
        const long value = std::stol(digits);
        if (value < 1 || value > 65535)
            return false;
        port = static_cast<int>(value);
        return true;
    }
    // One colon gives a display offset from 5900: ":1" gives 5901, ":99" gives 5999, and ":100"
    // fails.
    if (rest[0] == ':') {
        const std::string digits = rest.substr(1);
        if (!AllDigits(digits))
            return false;
        const long value = std::stol(digits);
        if (value >= 100)
            return false;
        port = kDefaultPort + static_cast<int>(value);
        return true;
    }
    return false;
}

// Rejects blanks, control characters, brackets, colons and slashes, so text holding an address
// never passes as a name.
bool PlainHost(const std::string& host) {
    if (host.empty())
        return false;
    for (unsigned char c : host)
        if (c <= ' ' || c == '[' || c == ']' || c == ':' || c == '/' || c == '\\')
            return false;
    return true;
}

} // namespace

bool ParseIpv4(const std::string& text, uint8_t out[4]) {
    uint8_t parts[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        size_t digits = 0;
        int value = 0;
        // The cap lets a fourth digit be read so that the check below rejects it; leading zeros
        // pass, so "010" gives 10.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        parts[i] = static_cast<uint8_t>(value);
    }
    if (pos != text.size())
        return false;
    std::memcpy(out, parts, 4);
    return true;
}

bool ParseIpv6(const std::string& text, uint8_t out[16]) {
    // The longest written form, with a dotted tail, has 45 characters; "::" is the shortest.
    if (text.size() < 2 || text.size() > 45)
        return false;
    // Split at "::" (at most once), then each side into groups.
    const size_t gap = text.find("::");
    if (gap != std::string::npos && text.find("::", gap + 1) != std::string::npos)
        return false;
    // Splits one side at single colons; an empty group, as from a leading or trailing single colon
    // such as ":1", fails the whole address.
    auto groups = [](const std::string& part, std::vector<std::string>& list) {
        list.clear();
        if (part.empty())
            return true;
        size_t start = 0;
        for (;;) {
            const size_t colon = part.find(':', start);
            const std::string g = part.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (g.empty())
                return false;
            list.push_back(g);
            if (colon == std::string::npos)
                return true;
            start = colon + 1;
        }
    };
    std::vector<std::string> head, tail;
    if (gap == std::string::npos) {
        if (!groups(text, head))
            return false;
    } else if (!groups(text.substr(0, gap), head) || !groups(text.substr(gap + 2), tail)) {
        return false;
    }
    // Expand into 16-bit words; a dotted IPv4 part may end the address.
    std::vector<uint16_t> words[2];
    std::vector<std::string>* parts[2] = {&head, &tail};
    const std::vector<std::string>& last = gap == std::string::npos ? head : tail;
    for (int side = 0; side < 2; ++side) {
        for (size_t i = 0; i < parts[side]->size(); ++i) {
            const std::string& g = (*parts[side])[i];
            if (g.find('.') != std::string::npos) {
                uint8_t v4[4];
                if (&(*parts[side]) != &last || i + 1 != parts[side]->size() || !ParseIpv4(g, v4))
                    return false;
                words[side].push_back(static_cast<uint16_t>(v4[0] << 8 | v4[1]));
                words[side].push_back(static_cast<uint16_t>(v4[2] << 8 | v4[3]));
                continue;
            }
            if (g.size() > 4)
                return false;
            unsigned value = 0;
            for (char c : g) {
                int d;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else
                    return false;
                value = value * 16 + d;
            }
            words[side].push_back(static_cast<uint16_t>(value));
        }
    }
    const size_t total = words[0].size() + words[1].size();
    // Without "::" exactly eight words are needed; with it at most seven are allowed, since the
    // gap stands for at least one zero word.
    if (gap == std::string::npos ? total != 8 : total > 7)
        return false;
    uint16_t all[8] = {};
    for (size_t i = 0; i < words[0].size(); ++i)
        all[i] = words[0][i];
    // The tail is right-aligned, and the zeros left in between fill the gap: "::1" puts 1 in the
    // last word.
    for (size_t i = 0; i < words[1].size(); ++i)
        all[8 - words[1].size() + i] = words[1][i];
    for (int i = 0; i < 8; ++i) {
        out[2 * i] = static_cast<uint8_t>(all[i] >> 8);
        out[2 * i + 1] = static_cast<uint8_t>(all[i]);
    }
    return true;
}

bool ParseHostText(const std::string& text, std::string& host, int& port) {
    const size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return false;
    const size_t e = text.find_last_not_of(" \t");
    const std::string t = text.substr(b, e - b + 1);
    std::string h;
    int p = 0;
    uint8_t v6[16];
    // t is not empty because b was found; after ']' only a port part may follow, so "[::1]:2"
    // gives ::1 and 5902.
    if (t[0] == '[') {
        const size_t close = t.find(']');
        if (close == std::string::npos)
            return false;
        h = t.substr(1, close - 1);
        if (!ParseIpv6(h, v6) || !ParsePortPart(t.substr(close + 1), p))
            return false;
    } else {
        const size_t first = t.find(':');
        const size_t colons = first == std::string::npos ? 0 : std::count(t.begin(), t.end(), ':');
        // Exactly two adjacent colons after a non-empty host mean "host::port", so "fe80::1" reads
        // as host fe80 with port 1, while "::1" and texts with more colons take the IPv6 branch.
        const bool hostPort = colons == 2 && first > 0 && t.compare(first, 2, "::") == 0;
        if (colons >= 2 && !hostPort) {
            // A bare IPv6 address takes the default port.
            if (!ParseIpv6(t, v6))
                return false;
            h = t;
            p = kDefaultPort;
        } else {
            // With no colon, first is npos, so h is all of t and the empty port part gives 5900.
            h = t.substr(0, first);
            if (!PlainHost(h) || !ParsePortPart(first == std::string::npos ? std::string() : t.substr(first), p))
                return false;
        }
    }
    // The outputs are written only after every check has passed.
    host = h;
    port = p;
    return true;
}

bool IsLoopbackLiteral(const std::string& host) {
    uint8_t v4[4];
    if (ParseIpv4(host, v4))
        return v4[0] == 127;
    uint8_t v6[16];
    if (ParseIpv6(host, v6)) {
        static const uint8_t loop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::memcmp(v6, loop, 16) == 0;
    }
    // Only the nine letters of localhost match, with ASCII upper case folded to lower.
    if (host.size() != 9)
        return false;
    static const char word[] = "localhost";
    for (size_t i = 0; i < 9; ++i) {
        char c = host[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

} // namespace nxrfb
