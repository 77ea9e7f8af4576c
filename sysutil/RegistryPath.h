// Registry path text: the root name at its start, and which keys a path may delete as a whole.
// Pure: no platform headers, builds natively.
#pragma once
#include <vector>

#include "framework/String.h"

enum RegistryRoot {
    kRootNone = 0,
    kRootClassesRoot,
    kRootCurrentUser,
    kRootLocalMachine,
    kRootUsers,
};

// Trims blanks and strips backslashes from both ends (a trail byte 0x5C is no backslash).
CString& NormalizeRegistryPath(CString& text);

// The root name at the start of a normalised path (any letter case) and the rest after the
// one character that follows the name. kRootNone, with the whole path as the rest, when the
// path starts with no root name.
RegistryRoot SplitRegistryRoot(const CString& normalized, CString* rest);

// The key names of a sub-key path as the registry reads them: split at backslashes, empty
// names dropped (runs of backslashes and those at either end separate nothing).
std::vector<CString> RegistryKeyNames(const CString& subKey);

// 1 when a sub-key path below a root may be deleted with all below it: it names a key, and
// that key is no well-known top-level key ("Software", "CLSID" and the like, any letter case).
int MayDeleteRegistryTree(const CString& subKey);
