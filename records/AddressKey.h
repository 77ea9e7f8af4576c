// The address key of this PC: its IPv4 address in dotted form with every "." replaced by "P"
// (192P168P0P10). Scrambled connection-list secrets carry it.
#pragma once
#include "framework/String.h"
#include "records/ConnectionRecord.h"

// 1 and the key; 0 (key untouched) when the host name or its address cannot be had.
int QueryLocalAddressKey(CString& key);

// Test seam: where the key comes from (QueryLocalAddressKey unless replaced). Null restores it;
// returns the previous source.
using AddressKeySource = int (*)(CString& key);
AddressKeySource SetAddressKeySource(AddressKeySource source);

// This PC's key for one file's reading or writing: asked for at most once, and only when it is
// needed (for reading, only for a field that may be scrambled).
class CAddressKeyOnce final : public IUnscrambler {
public:
    // 1 and the key; 0 when none can be had.
    int Key(CString& key);
    int UnscrambleField(const CString& in, CString& out) override;
    // Forgets the key (a new file).
    void Reset();

private:
    CString m_key;
    int m_state = 0; // 0 not asked yet, 1 known, -1 none to be had
};
