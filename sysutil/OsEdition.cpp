/*
 * DecideOsEdition turns an OsVersionRecord into a display name and an OsCode without asking the
 * platform. It trims the service text and picks by platform id: Win32s directly, the 95 family
 * through Decide9x, NT through DecideNT. It then appends the service text in brackets when there
 * is any. Example: platform 2, version 5.1, product type 1, suite mask 0 and service "Service Pack
 * 2" give "WindowsXP Professional [Service Pack 2]" and kOsWinXP.
 */
#include "sysutil/OsEdition.h"

#include <cstring>

namespace {

// Named releases return early; the others get "WindowsNT<major>.<minor> " plus the role. Example:
// NT 4.0, product type 1, service "Service Pack 6" gives "WindowsNT4.0 WorkStation". Without a
// digit 6 to 9 in the service text, the name keeps its trailing blank.
int DecideNT(const OsVersionRecord& r, const CString& service, CString& name) {
    switch (r.major) {
    case 5:
        if (r.minor == 0) {
            name = r.productType == 1 ? "Windows2000 Professional" : "Windows2000 Server";
            return kOsWin2000;
        }
        if (r.minor == 1) {
            if (r.productType != 1) {
                name = "Windows.NET";
                return kOsDotNet;
            }
            // Suite bit 0x200 marks the personal edition; every other workstation 5.1 record is
            // named Professional.
            name = (r.suiteMask & 0x200) ? "WindowsXP Home Edition" : "WindowsXP Professional";
            return kOsWinXP;
        }
        if (r.minor == 2) {
            name = "WindowsServer2003";
            return kOsServer2003;
        }
        break;
    case 6:
        name = "WindowsVista";
        return kOsVista;
    default:
        break;
    }

    // Releases without a name of their own. The role only exists where the extended record
    // does: NT 5 and later, and NT 4 from service pack 6.
    name.Format("WindowsNT%lu.%lu ", r.major, r.minor);
    // Digits are below every trail byte of code page 932, so a byte search is safe.
    if (r.major >= 5 || (r.major == 4 && std::strpbrk(service.GetString(), "6789")))
        name += r.productType == 1 ? "WorkStation" : "Server";
    // The code follows the major version alone, whatever the minor.
    switch (r.major) {
    case 3:
        return kOsNT3;
    case 4:
        return kOsNT4;
    case 5:
        return kOsNT5;
    case 6:
        return kOsNT6;
    default:
        // Every NT system has NT security, whatever its number.
        return kOsNTLater;
    }
}

int Decide9x(const OsVersionRecord& r, CString& name) {
    // Only the low 16 bits of the build are compared.
    unsigned long build = r.build & 0xFFFF;
    switch (r.minor) {
    case 0:
        if (build == 1111) {
            name = "Windows95 OSR2";
            return kOsWin95Osr2;
        }
        if (build == 1212 || build == 1213) {
            name = "Windows95 OSR2.1";
            return kOsWin95Osr2;
        }
        if (build >= 1214) {
            name = "Windows95 OSR2.5";
            return kOsWin95Osr2;
        }
        name = "Windows95";
        return kOsWin95;
    case 10:
        name = build < 2222 ? "Windows98" : "Windows98 Second Edition";
        return kOsWin98;
    case 90:
        name = "WindowsMe";
        return kOsWinMe;
    default:
        // An unknown minor leaves the name empty, so the output is only a blank and the bracketed
        // service text, or nothing.
        name.Empty();
        return kOsUnknown;
    }
}

} // namespace

int DecideOsEdition(const OsVersionRecord& r, CString& out) {
    // The service array may lack a NUL, so strnlen stops at its 128 bytes.
    CString service(r.service, static_cast<int>(strnlen(r.service, sizeof r.service)));
    service.Trim();

    CString name;
    int code;
    switch (r.platform) {
    case 0:
        // Example: version 3.10 reads "Windows3.10(Win32s)".
        name.Format("Windows%lu.%lu(Win32s)", r.major, r.minor);
        code = kOsWin32s;
        break;
    case 1:
        code = Decide9x(r, name);
        break;
    case 2:
        code = DecideNT(r, service, name);
        break;
    default:
        name = "Unknown OS";
        code = kOsUnknown;
        break;
    }

    if (service.IsEmpty())
        out = name;
    else
        out.Format("%s [%s]", name.GetString(), service.GetString());
    return code;
}
