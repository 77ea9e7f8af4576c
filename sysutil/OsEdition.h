// Naming of the running Windows edition and the operating-system code the library acts on.
// Codes: 0 unknown, 1 Win32s, 10-13 the 95/98/Me family, 20 and up the NT family (security
// descriptors available). Callers only test "below 20".
#pragma once
#include "framework/String.h"

enum OsCode {
    kOsUnknown = 0,
    kOsWin32s = 1,
    kOsWin95 = 10,
    kOsWin95Osr2 = 11,
    kOsWin98 = 12,
    kOsWinMe = 13,
    kOsNT3 = 20,
    kOsNT4 = 21,
    kOsNT5 = 22,
    kOsNT6 = 23,
    kOsWin2000 = 24,
    kOsWinXP = 25,
    kOsServer2003 = 26,
    kOsDotNet = 27,
    kOsVista = 28,
    kOsNTLater = 29, // NT releases the table does not name (10.0 and the like)
};

// The version records the platform gives, copied into a record of ours so the decision can be
// tested with any values. The extended fields read 0 when the extended query failed.
struct OsVersionRecord {
    unsigned long major = 0;
    unsigned long minor = 0;
    unsigned long build = 0;
    unsigned long platform = 0; // 0 Win32s, 1 95/98/Me, 2 NT
    char service[128] = {};     // service-pack text, NUL-terminated
    unsigned productType = 0;   // extended: 1 workstation
    unsigned suiteMask = 0;     // extended: 0x200 personal edition
};

// Pure: the name and code for a record. The extended fields are only consulted where the
// edition depends on them.
int DecideOsEdition(const OsVersionRecord& record, CString& name);

// Asks the platform. Returns the code; name receives the display name, untouched when the
// version query fails (code 0).
int GetOsEdition(CString& name);
int GetOsCode();

// Test seam: replaces the platform query. The source fills the record and returns 0 when the
// query fails. Null restores the platform query. Returns the previous source.
using OsVersionSource = int (*)(OsVersionRecord* record);
OsVersionSource SetOsVersionSource(OsVersionSource source);
