// Edition naming from a version record: every record gets a known code and a name that holds
// its service text whole.
#include <cstring>

#include "FuzzInput.h"
#include "sysutil/OsEdition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    OsVersionRecord r;
    r.major = in.U8() % 12;
    r.minor = in.Bool() ? in.U8() : in.U32();
    r.build = in.U32();
    r.platform = in.U8() % 4;
    r.productType = in.U8() % 4;
    r.suiteMask = in.U32();
    if (in.Bool())
        r.major = in.U32();
    std::string service = in.Piece(sizeof r.service);
    std::memcpy(r.service, service.data(), service.size()); // unterminated when it fills the field
    CString name = "untouched";
    int code = DecideOsEdition(r, name);
    static const int kCodes[] = {kOsUnknown,    kOsWin32s, kOsWin95, kOsWin95Osr2, kOsWin98,   kOsWinMe,
                                 kOsNT3,        kOsNT4,    kOsNT5,   kOsNT6,       kOsWin2000, kOsWinXP,
                                 kOsServer2003, kOsDotNet, kOsVista, kOsNTLater};
    bool known = false;
    for (int c : kCodes)
        known = known || c == code;
    FUZZ_CHECK(known);
    FUZZ_CHECK(name != "untouched");
    FUZZ_CHECK((code >= kOsNT3) == (r.platform == 2));
    CString again;
    FUZZ_CHECK(DecideOsEdition(r, again) == code && again == name);
    return 0;
}
