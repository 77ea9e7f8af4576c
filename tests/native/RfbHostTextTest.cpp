// The user's host text and the loopback test that runs before any name lookup.
#include <gtest/gtest.h>

#include <string>

#include "rfb/HostText.h"

using namespace nxrfb;

// Each case gives the expected verdict, host and port. A display number adds to 5900, so "pc01:99"
// gives 5999 and the cases refuse 100. A double colon takes the port itself, which must be 1 to
// 65535.
TEST(RfbHostText, Forms) {
    struct SCase {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const SCase cases[] = {
        // Plain host, display, explicit port.
        {"pc01", true, "pc01", 5900},
        {"  pc01 ", true, "pc01", 5900},
        {"pc01:0", true, "pc01", 5900},
        {"pc01:1", true, "pc01", 5901},
        {"pc01:99", true, "pc01", 5999},
        {"pc01::5901", true, "pc01", 5901},
        {"pc01::65535", true, "pc01", 65535},
        {"192.0.2.10:2", true, "192.0.2.10", 5902},
        // Bracketed IPv6.
        {"[::1]", true, "::1", 5900},
        {"[::1]:1", true, "::1", 5901},
        {"[::1]::5901", true, "::1", 5901},
        {"[fe80::1:2]:3", true, "fe80::1:2", 5903},
        // A bare IPv6 address takes the default port.
        {"::1", true, "::1", 5900},
        {"2001:db8::7", true, "2001:db8::7", 5900},
        {"::ffff:127.0.0.1", true, "::ffff:127.0.0.1", 5900},
        {"::5900", true, "::5900", 5900}, // an address, not a port
        // Errors.
        {"", false, "", 0},
        {"   ", false, "", 0},
        {":1", false, "", 0},
        {"pc01:100", false, "", 0},
        {"pc01:-1", false, "", 0},
        {"pc01:x", false, "", 0},
        {"pc01:", false, "", 0},
        {"pc01::0", false, "", 0},
        {"pc01::65536", false, "", 0},
        {"pc01::99999999999", false, "", 0},
        {"pc01:1:2", false, "", 0},
        {"[::1", false, "", 0},
        {"[]", false, "", 0},
        {"[pc01]", false, "", 0},
        {"[::1]:100", false, "", 0},
        {"[::1]x", false, "", 0},
        {"1:2:3:4:5:6:7:8:9", false, "", 0},
        {"pc 01", false, "", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // These sentinels show that a failed parse leaves both outputs exactly as they were, while
        // a successful one overwrites both.
        std::string host = "untouched";
        int port = -7;
        // ASSERT_EQ ends the whole test at the first wrong verdict, not just this case, so later
        // output checks never run on a wrong verdict.
        ASSERT_EQ(ParseHostText(c.text, host, port), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        } else {
            EXPECT_EQ(host, "untouched");
            EXPECT_EQ(port, -7);
        }
    }
}

// The accepted spellings are 127.x.y.z quads, ::1 written with or without zero groups and leading
// zeros, and localhost in any letter case. Among the refusals are a trailing space or dot, a
// leading zero on the first part, a fifth part, the IPv4-mapped form, a bracketed address and the
// empty string.
TEST(RfbHostText, LoopbackLiterals) {
    const char* loopback[] = {"127.0.0.1", "127.255.255.254", "127.1.2.3", "::1",       "0:0:0:0:0:0:0:1",
                              "0::1",      "0000:0000::0001", "localhost", "LOCALHOST", "LocalHost"};
    for (const char* h : loopback)
        EXPECT_TRUE(IsLoopbackLiteral(h)) << h;
    const char* other[] = {"128.0.0.1",
                           "126.255.255.255",
                           "127.0.0.1.5",
                           "127.0.0",
                           "127.0.0.256",
                           "127.0.0.01a",
                           "0127.0.0.1",
                           "127.0.0.1 ",
                           "::2",
                           "::",
                           "::ffff:127.0.0.1",
                           "localhost.example",
                           "localhost.",
                           "xlocalhost",
                           "192.0.2.10",
                           "office-pc01",
                           "[::1]",
                           ""};
    for (const char* h : other)
        EXPECT_FALSE(IsLoopbackLiteral(h)) << h;
}

// In 2001:db8::ff00:42:8329 the five written groups leave :: standing for three zero groups. Each
// group becomes two bytes, high byte first, so 8329 becomes 0x83, 0x29 and db8 becomes 0x0d, 0xb8.
TEST(RfbHostText, Ipv6Parsing) {
    uint8_t a[16];
    ASSERT_TRUE(ParseIpv6("2001:db8::ff00:42:8329", a));
    const uint8_t want[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0xff, 0x00, 0, 0x42, 0x83, 0x29};
    EXPECT_EQ(0, memcmp(a, want, 16));
    // The rejects cover a second ::, a five-digit group, seven groups without ::, nine groups, a
    // non-hex digit, a lone leading or trailing colon, a dotted part with only three numbers and a
    // dotted part that is not last.
    const char* bad[] = {":::", "1::2::3", "12345::", "1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8:9",
                         "::g", "1:",      ":1",      "::1.2.3",       "1.2.3.4::"};
    for (const char* t : bad)
        EXPECT_FALSE(ParseIpv6(t, a)) << t;
}
