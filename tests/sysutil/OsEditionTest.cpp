/*
 * Checks DecideOsEdition against a table of version records, each paired with the name and code it
 * must produce, and checks GetOsEdition and GetOsCode through a replaceable version source. Record
 * copies one table row into the OsVersionRecord that DecideOsEdition reads. The rows cover Win32s,
 * the 95/98/Me family, named NT releases and generic NT numbers. SourceGuard swaps the query
 * function for one scope and restores the previous one, so FailingQuery and Windows98Query affect
 * only their own block.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sysutil/OsEdition.h"

namespace {

// One row: the platform, version, build, service string, product type and suite mask go in; the
// expected name and code come out.
struct EditionCase {
    unsigned long platform, major, minor, build;
    const char* service;
    unsigned productType, suiteMask;
    const char* name;
    int code;
};

OsVersionRecord Record(const EditionCase& c) {
    OsVersionRecord r;
    r.platform = c.platform;
    r.major = c.major;
    r.minor = c.minor;
    r.build = c.build;
    // strncpy writes at most one byte less than the buffer, so a longer service string is cut
    // short.
    std::strncpy(r.service, c.service, sizeof r.service - 1);
    r.productType = c.productType;
    r.suiteMask = c.suiteMask;
    return r;
}

// Worked example of the low half: 0x040A08AE keeps 0x08AE = 2222, the Second Edition row, and
// 0x040003B6 keeps 0x03B6 = 950. Service strings are trimmed and bracketed (" B " gives [B]), and
// an empty service string adds no brackets.
const EditionCase kEditions[] = {
    // Win32s and the 95/98/Me family; the build is the low half of the build field.
    {0, 1, 30, 0, "", 0, 0, "Windows1.30(Win32s)", 1},
    {1, 4, 0, 0x040003B6, "", 0, 0, "Windows95", 10},
    {1, 4, 0, 0x04000457, " B ", 0, 0, "Windows95 OSR2 [B]", 11},
    {1, 4, 0, 1212, "", 0, 0, "Windows95 OSR2.1", 11},
    {1, 4, 0, 1213, "", 0, 0, "Windows95 OSR2.1", 11},
    {1, 4, 0, 1214, "", 0, 0, "Windows95 OSR2.5", 11},
    {1, 4, 10, 0x040A07CE, "", 0, 0, "Windows98", 12},
    {1, 4, 10, 0x040A08AE, "", 0, 0, "Windows98 Second Edition", 12},
    {1, 4, 90, 3000, "", 0, 0, "WindowsMe", 13},
    {1, 4, 20, 0, "", 0, 0, "", 0},
    // Named NT releases.
    {2, 5, 0, 2195, "\tService Pack 4  ", 1, 0, "Windows2000 Professional [Service Pack 4]", 24},
    {2, 5, 0, 2195, "", 3, 0, "Windows2000 Server", 24},
    {2, 5, 1, 2600, "Service Pack 2", 1, 0x200, "WindowsXP Home Edition [Service Pack 2]", 25},
    {2, 5, 1, 2600, "", 1, 0, "WindowsXP Professional", 25},
    {2, 5, 1, 2600, "", 0, 0x200, "Windows.NET", 27},
    {2, 5, 2, 3790, "", 1, 0, "WindowsServer2003", 26},
    {2, 5, 2, 3790, "", 3, 0, "WindowsServer2003", 26},
    {2, 6, 1, 7601, "Service Pack 1", 1, 0, "WindowsVista [Service Pack 1]", 28},
    // Generic NT: the role only from NT 5 on, or NT 4 with service pack 6 or later.
    {2, 3, 51, 1057, "", 1, 0, "WindowsNT3.51 ", 20},
    {2, 4, 0, 1381, "Service Pack 6", 1, 0, "WindowsNT4.0 WorkStation [Service Pack 6]", 21},
    {2, 4, 0, 1381, "Service Pack 6a", 2, 0, "WindowsNT4.0 Server [Service Pack 6a]", 21},
    {2, 4, 0, 1381, "Service Pack 5", 1, 0, "WindowsNT4.0  [Service Pack 5]", 21},
    {2, 5, 3, 4000, "", 1, 0, "WindowsNT5.3 WorkStation", 22},
    // Releases the table does not name still belong to the NT family.
    {2, 10, 0, 19045, "", 1, 0, "WindowsNT10.0 WorkStation", 29},
    {2, 10, 0, 20348, "", 3, 0, "WindowsNT10.0 Server", 29},
    {3, 1, 0, 0, "", 0, 0, "Unknown OS", 0},
};

} // namespace

TEST(OsEdition, NamesAndCodesOfEveryRow) {
    for (const EditionCase& c : kEditions) {
        SCOPED_TRACE(c.name);
        // Presetting the name shows that every row overwrites it, including the 4.20 row, which
        // clears it to empty.
        CString name = "untouched";
        EXPECT_EQ(c.code, DecideOsEdition(Record(c), name));
        EXPECT_EQ(CString(c.name), name);
    }
}

TEST(OsEdition, EveryNTSystemHasNTSecurity) {
    // Majors 0 to 15 and minors 0 to 3 on platform 2 must all give at least 20, the lowest NT code
    // in the table, even for versions the table does not name.
    for (unsigned long major = 0; major < 16; ++major) {
        for (unsigned long minor = 0; minor < 4; ++minor) {
            EditionCase c = {2, major, minor, 0, "", 1, 0, "", 0};
            CString name;
            EXPECT_GE(DecideOsEdition(Record(c), name), 20) << major << "." << minor;
        }
    }
}

namespace {

int FailingQuery(OsVersionRecord*) {
    return 0;
}

// Only the platform, version and build are filled in; build 2222 lands on the Second Edition row.
int Windows98Query(OsVersionRecord* r) {
    r->platform = 1;
    r->major = 4;
    r->minor = 10;
    r->build = 2222;
    return 1;
}

struct SourceGuard {
    // Keeps whatever source was set before, so nested guards unwind in order.
    explicit SourceGuard(OsVersionSource s) : old(SetOsVersionSource(s)) {}
    ~SourceGuard() { SetOsVersionSource(old); }
    OsVersionSource old;
};

} // namespace

TEST(OsEdition, PlatformQuery) {
    // Wine answers 6.1 platform 2 by default: an NT system whichever name it gets.
    CString name;
    // The host's real answer is checked only for the NT family, a non-empty name, and agreement
    // between GetOsCode and GetOsEdition.
    EXPECT_GE(GetOsEdition(name), 20);
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(GetOsEdition(name), GetOsCode());

    {
        SourceGuard guard(FailingQuery);
        CString kept = "kept";
        // When the query fails, the result is 0 and the caller's name is left as it was.
        EXPECT_EQ(0, GetOsEdition(kept));
        EXPECT_EQ(CString("kept"), kept);
        EXPECT_EQ(0, GetOsCode());
    }
    {
        SourceGuard guard(Windows98Query);
        EXPECT_EQ(12, GetOsEdition(name));
        EXPECT_EQ(CString("Windows98 Second Edition"), name);
    }
}
