// B8 and B9: the remote-framebuffer client core on recorded and on live update streams from a
// loopback server the bench started (security type None).
//   rfbbench record PORT ENCODING SECONDS FILE   records what the server sends (all of it)
//   rfbbench decode FIGURE NAME ENCODING FILE GOAL [COPIES]  a recording decoded / memcpy of the output
//   rfbbench live PORT SECONDS                   prints the complete updates per second
// ENCODING: 0 Raw, 5 Hextile, 7 Tight, 16 ZRLE, -1 the ordinary encodings of the best quality.
// With COPIES, CopyRect updates that copy the whole screen onto itself, shifted, are added to the
// recording and only they are timed.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bench.h"
#include "rfb/ClientSession.h"
#include "rfb/RectDecoder.h"

namespace {

using nxrfb::CClientSession;
using nxrfb::SEvent;
using nxrfb::SSessionConfig;

SSessionConfig Config(int encoding) {
    SSessionConfig config;
    config.quality = 0;
    config.forceEncoding = encoding;
    return config;
}

SOCKET ConnectLoopback(int port) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return s;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    DWORD timeout = 200;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    return s;
}

bool SendAll(SOCKET s, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        int n = ::send(s, reinterpret_cast<const char*>(bytes.data() + sent), static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Runs a session on the server for the given seconds after its first complete update. Returns
// the complete updates counted in that time (-1 on failure). A recording session asks for each
// update itself and stops asking when the time is up, so that the bytes it keeps in record end
// with a complete update.
long long RunLive(int port, int encoding, double seconds, std::vector<uint8_t>* record) {
    SOCKET s = ConnectLoopback(port);
    if (s == INVALID_SOCKET)
        return -1;
    SSessionConfig config = Config(encoding);
    config.autoRequest = record == nullptr;
    CClientSession session(config, nullptr, nullptr);
    bool done = false;
    std::vector<uint8_t> buffer(1 << 20);
    double start = 0;
    long long counted = 0;
    bool failed = false;
    double giveUp = bench::Now() + seconds + 20;
    while (!failed && !done && bench::Now() < giveUp) {
        if (!record && start > 0 && bench::Now() - start >= seconds)
            break;
        int n = ::recv(s, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
        if (n == 0)
            break;
        if (n < 0) {
            if (::WSAGetLastError() == WSAETIMEDOUT)
                continue;
            break;
        }
        if (record)
            record->insert(record->end(), buffer.begin(), buffer.begin() + n);
        session.Feed(buffer.data(), static_cast<size_t>(n));
        for (const SEvent& e : session.TakeEvents()) {
            if (e.kind == nxrfb::kEvFailed)
                failed = true;
            if (e.kind == nxrfb::kEvUpdateComplete) {
                if (start == 0)
                    start = bench::Now();
                else
                    ++counted;
                if (record && bench::Now() - start < seconds)
                    session.RequestUpdate(true);
                else if (record)
                    done = true;
            }
        }
        if (!SendAll(s, session.TakeOutput()))
            break;
    }
    ::closesocket(s);
    return failed || start == 0 ? -1 : counted;
}

std::vector<uint8_t> ReadFileBytes(const char* path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

void Put16(std::vector<uint8_t>& v, int value) {
    v.push_back(static_cast<uint8_t>(value >> 8));
    v.push_back(static_cast<uint8_t>(value));
}
void Put32(std::vector<uint8_t>& v, int32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

// Feeds bytes [from, to) in pieces of the size a socket read gives; returns the pixels updated.
long long FeedAll(CClientSession& session, const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    long long pixels = 0;
    const size_t piece = 65536;
    for (size_t at = from; at < to; at += piece) {
        size_t n = to - at < piece ? to - at : piece;
        session.Feed(bytes.data() + at, n);
        session.TakeOutput();
        for (const SEvent& e : session.TakeEvents())
            if (e.kind == nxrfb::kEvRectUpdated)
                pixels += static_cast<long long>(e.width) * e.height;
    }
    return pixels;
}

int Decode(const char* figure, const char* name, int encoding, const char* path, int copies, const char* goal) {
    std::vector<uint8_t> stream = ReadFileBytes(path);
    if (stream.empty()) {
        bench::Note(std::string(figure) + " " + name + ": no recording");
        return 1;
    }
    // The recording's size, from a first decoding.
    int width = 0, height = 0;
    {
        CClientSession probe(Config(encoding), nullptr, nullptr);
        FeedAll(probe, stream, 0, stream.size());
        if (probe.HasFailed()) {
            bench::Note(std::string(figure) + " " + name + ": the recording does not decode");
            return 1;
        }
        width = probe.Framebuffer().width;
        height = probe.Framebuffer().height;
    }
    size_t timedFrom = 0;
    if (copies > 0) {
        // Whole-screen copies shifted by a few pixels, one rectangle per update.
        timedFrom = stream.size();
        for (int i = 0; i < copies; ++i) {
            int dx = 1 + i % 7, dy = 1 + i % 5;
            stream.push_back(0);
            stream.push_back(0);
            Put16(stream, 1);
            Put16(stream, 0);
            Put16(stream, 0);
            Put16(stream, width - dx);
            Put16(stream, height - dy);
            Put32(stream, nxrfb::kEncCopyRect);
            Put16(stream, dx);
            Put16(stream, dy);
        }
    }
    long long pixels = 0;
    std::vector<uint32_t> from(static_cast<size_t>(width) * height), to(from.size());
    CClientSession* session = nullptr;
    bench::Result r = bench::CompareSeconds(
        [&] {
            delete session;
            session = new CClientSession(Config(encoding), nullptr, nullptr);
            // The recording before the copies sets the screen up; only the copies are timed.
            FeedAll(*session, stream, 0, timedFrom);
            double start = bench::Now();
            pixels = FeedAll(*session, stream, timedFrom, stream.size());
            return bench::Now() - start;
        },
        [&] {
            double start = bench::Now();
            long long left = pixels;
            while (left > 0) {
                size_t n = left < static_cast<long long>(from.size()) ? static_cast<size_t>(left) : from.size();
                std::memcpy(to.data(), from.data(), n * sizeof(uint32_t));
                left -= static_cast<long long>(n);
            }
            return bench::Now() - start;
        });
    delete session;
    char sizes[128];
    std::snprintf(sizes, sizeof sizes, "%dx%d, %.1f MB in, %.1f Mpixels out", width, height,
                  (stream.size() - timedFrom) / 1048576.0, pixels / 1e6);
    bench::Report(figure, std::string(name) + " decoding / memcpy of the output", sizes, r, goal);
    bench::Note(bench::Ms(r));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    std::string mode = argc > 1 ? argv[1] : "";
    int rc = 2;
    if (mode == "record" && argc == 6) {
        std::vector<uint8_t> record;
        long long updates = RunLive(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]), &record);
        std::FILE* f = std::fopen(argv[5], "wb");
        if (f) {
            std::fwrite(record.data(), 1, record.size(), f);
            std::fclose(f);
        }
        std::printf("  recorded %lld updates, %zu bytes\n", updates, record.size());
        rc = updates >= 0 && f ? 0 : 1;
    } else if (mode == "decode" && (argc == 7 || argc == 8)) {
        rc = Decode(argv[2], argv[3], std::atoi(argv[4]), argv[5], argc == 8 ? std::atoi(argv[7]) : 0, argv[6]);
    } else if (mode == "live" && argc == 4) {
        double seconds = std::atof(argv[3]);
        long long updates = RunLive(std::atoi(argv[2]), -1, seconds, nullptr);
        std::printf("%.3f\n", updates < 0 ? -1.0 : updates / seconds);
        rc = updates < 0;
    } else {
        std::printf("usage: rfbbench record PORT ENCODING SECONDS FILE | decode FIGURE NAME ENCODING FILE GOAL "
                    "[COPIES] | live PORT SECONDS\n");
    }
    ::WSACleanup();
    return rc;
}
