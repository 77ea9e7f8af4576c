// The host text a user types: "host", "host:display", "host::port", "[v6]", "[v6]:display",
// "[v6]::port", or a bare IPv6 address.
#pragma once
#include <cstdint>
#include <string>

namespace nxrfb {

constexpr int kDefaultPort = 5900;

// Splits the text into host (brackets removed) and port. Surrounding blanks are ignored.
// Returns 0 for an empty host, a bad number, a display of 100 or more, or a port outside
// 1..65535; host and port are then untouched.
bool ParseHostText(const std::string& text, std::string& host, int& port);

// 1 for 127.0.0.0/8 written as four decimal parts, ::1 in any of its written forms, and
// "localhost" in any case. Names are never looked up.
bool IsLoopbackLiteral(const std::string& host);

// Parses an IPv6 address text (with "::" and a trailing dotted IPv4 part allowed).
bool ParseIpv6(const std::string& text, uint8_t out[16]);
// Parses strictly four decimal parts 0..255.
bool ParseIpv4(const std::string& text, uint8_t out[4]);

} // namespace nxrfb
