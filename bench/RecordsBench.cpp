// B4: reading a connection list record by record against fgets over the same file.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Bench.h"
#include "integrated/ConnectionFile.h"
#include "records/AddressKey.h"

namespace {

// Builds a path such as "<temp>nerix-bench-plain1234.nxl", with the process id in the name.
std::string TempPath(const char* name) {
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name + std::to_string(::GetCurrentProcessId()) + ".nxl";
}

// lines records, scrambled for this PC or plain (the key looked up once: writing through
// CConnectionFile looks it up for every record).
bool WriteList(const std::string& path, int lines, bool scrambled) {
    // The key is looked up only for a scrambled list; failing to get it means the list is not
    // written.
    CString key;
    if (scrambled && !QueryLocalAddressKey(key))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Each record's tag is derived from the previous one, starting from kRecordTagSeed.
    uint32_t tag = kRecordTagSeed;
    bool ok = true;
    for (int i = 0; i < lines && ok; ++i) {
        ConnectionRecord record;
        record.host = ("192.168." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250 + 1)).c_str();
        record.password = ("secret" + std::to_string(i)).c_str();
        // Transport alternates between 0 and 1, and quality cycles from 0 to 3.
        record.transport = i & 1;
        record.quality = i % 4;
        tag = NextRecordTag(tag);
        CString line;
        // A failed encoding or write ends the loop; the file is closed and false is returned.
        ok = EncodeRecordLine(record, tag, key, line) && std::fprintf(f, "%s\n", line.GetString()) > 0;
    }
    std::fclose(f);
    return ok;
}

int ReadAll(const std::string& path) {
    CConnectionFile file;
    file.UseFile(path.c_str(), 1);
    CString host, password;
    int transport = 0, quality = 3, count = 0;
    // Counts records until ReadRecord reports no more.
    while (file.ReadRecord(host, password, transport, quality))
        ++count;
    file.CloseFile();
    return count;
}

int FgetsAll(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    // A line longer than 1023 characters is returned in pieces and counted once per piece.
    char line[1024];
    int count = 0;
    while (std::fgets(line, sizeof line, f))
        ++count;
    std::fclose(f);
    return count;
}

} // namespace

// recordsbench [LINES]: 100,000 lines unless told.
int main(int argc, char** argv) {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        std::printf("records bench: WinSock did not start\n");
        return 1;
    }
    // Only a positive count is used: "0" or "abc" gives 100,000 lines.
    const int lines = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 100000;
    for (bool scrambled : {false, true}) {
        std::string path = TempPath(scrambled ? "nerix-bench-scrambled" : "nerix-bench-plain");
        if (!WriteList(path, lines, scrambled)) {
            bench::Note(std::string("B4: the ") + (scrambled ? "scrambled" : "plain") + " list could not be written");
            continue;
        }
        // Both counts are taken once, outside the timing, for the note.
        int read = ReadAll(path), counted = FgetsAll(path);
        bench::Result r = bench::Compare([&] { ReadAll(path); }, [&] { FgetsAll(path); });
        bench::Report("B4", std::string("ReadRecord / fgets, ") + (scrambled ? "scrambled" : "plain"),
                      std::to_string(lines) + " lines", r, "<= 3");
        bench::Note(bench::Ms(r) + ", records read " + std::to_string(read) + " of " + std::to_string(counted));
        ::DeleteFileA(path.c_str());
    }
    ::WSACleanup();
    return 0;
}
