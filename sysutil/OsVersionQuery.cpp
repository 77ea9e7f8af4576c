// The platform side of the edition naming: GetVersionExA into our record.
#include <windows.h>

#include <cstring>

#include "sysutil/OsEdition.h"

namespace {

// Returns 0 only when the basic query fails; the extended query is optional.
int QueryPlatform(OsVersionRecord* record) {
    OSVERSIONINFOA basic = {};
    basic.dwOSVersionInfoSize = sizeof basic;
    if (!GetVersionExA(&basic))
        return 0;
    record->major = basic.dwMajorVersion;
    record->minor = basic.dwMinorVersion;
    record->build = basic.dwBuildNumber;
    record->platform = basic.dwPlatformId;
    // Both arrays are 128 bytes. The last byte is forced to NUL so the text always ends inside the
    // record.
    std::memcpy(record->service, basic.szCSDVersion, sizeof record->service);
    record->service[sizeof record->service - 1] = '\0';

    // Older systems refuse the extended record; its fields then stay 0 (not a workstation).
    OSVERSIONINFOEXA extended = {};
    extended.dwOSVersionInfoSize = sizeof extended;
    // The extended structure starts with the basic fields; its larger size field tells the
    // platform to fill the extended ones too.
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
        record->productType = extended.wProductType;
        record->suiteMask = extended.wSuiteMask;
    }
    return 1;
}

OsVersionSource g_source = QueryPlatform;

} // namespace

OsVersionSource SetOsVersionSource(OsVersionSource source) {
    OsVersionSource old = g_source;
    g_source = source ? source : QueryPlatform;
    return old;
}

int GetOsEdition(CString& name) {
    OsVersionRecord record;
    // On failure name is left as it was.
    if (!g_source(&record))
        return kOsUnknown;
    return DecideOsEdition(record, name);
}

int GetOsCode() {
    CString name;
    // The display name is built and thrown away; only the code is returned.
    return GetOsEdition(name);
}
