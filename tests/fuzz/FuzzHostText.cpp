// The host text a user types: a parse gives a host and a port in range or leaves both alone,
// and whatever the loopback check accepts is loopback however the C library reads it
// (octal and hexadecimal parts included).
#include <arpa/inet.h>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "rfb/HostText.h"

using namespace nxrfb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    std::string text = in.Rest();
    std::string host = "untouched";
    int port = -7;
    if (ParseHostText(text, host, port)) {
        FUZZ_CHECK(!host.empty() && port >= 1 && port <= 65535);
    } else {
        FUZZ_CHECK(host == "untouched" && port == -7);
    }
    for (const std::string& name : {text, host}) {
        if (!IsLoopbackLiteral(name))
            continue;
        FUZZ_CHECK(name.find('\0') == std::string::npos);
        in_addr v4;
        if (inet_aton(name.c_str(), &v4))
            FUZZ_CHECK((ntohl(v4.s_addr) >> 24) == 127);
        in6_addr v6;
        if (inet_pton(AF_INET6, name.c_str(), &v6) == 1)
            FUZZ_CHECK(IN6_IS_ADDR_LOOPBACK(&v6));
    }
    uint8_t four[4];
    if (ParseIpv4(text, four)) {
        std::string written = std::to_string(four[0]) + "." + std::to_string(four[1]) + "." + std::to_string(four[2]) +
                              "." + std::to_string(four[3]);
        uint8_t back[4];
        FUZZ_CHECK(ParseIpv4(written, back) && std::memcmp(back, four, 4) == 0);
    }
    uint8_t sixteen[16];
    if (ParseIpv6(text, sixteen)) {
        in6_addr v6;
        if (inet_pton(AF_INET6, text.c_str(), &v6) == 1 && text.find('\0') == std::string::npos)
            FUZZ_CHECK(std::memcmp(&v6, sixteen, 16) == 0);
    }
    return 0;
}
