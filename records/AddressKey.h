// The address key of this PC: its IPv4 address in dotted form with every "." replaced by "P"
// (192P168P0P10). Scrambled connection-list secrets carry it.
#pragma once
#include "framework/String.h"

// 1 and the key; 0 (key untouched) when the host name or its address cannot be had.
int QueryLocalAddressKey(CString& key);
