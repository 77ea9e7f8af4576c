// Connection-list records: one line of a list file per remote PC, fields separated by commas:
// transport word, host, secret, quality word. The secret starts with the record tag (the
// line's position counter and the host), either plainly or scrambled through a fixed
// substitution table together with the reading PC's address key. Pure: no platform headers;
// the address key is passed in.
#pragma once
#include <cstdint>

#include "framework/String.h"

struct ConnectionRecord {
    CString host;
    CString password;
    int transport = 0; // 0 datagram, 1 stream
    int quality = 3;   // 0 HI, 1 MID, 2 LOW, 3 none
};

// The file's record counter: the seed when a file is opened, +3 (mod 2^32) for every line.
constexpr uint32_t kRecordTagSeed = 0x5C3E91D7u;
constexpr uint32_t kRecordTagStep = 3u;
inline uint32_t NextRecordTag(uint32_t tag) {
    return tag + kRecordTagStep;
}

// "%08X%s": the counter of the line in upper-case hexadecimal, then the host.
CString RecordTagText(uint32_t tag, const CString& host);

// Trims bytes 0x09-0x0D and 0x20 from both ends, then removes one trailing and then one
// leading double quote when present.
CString TrimAndUnquote(const CString& field);

// 0 for a word whose first six bytes are "Datagr", 1 for "Stream" (any letter case); -1 else.
int TransportOfWord(const CString& word);
// 0 "HI", 1 "MID", 2 "LOW" (exact case); 3 for anything else.
int QualityOfWord(const CString& word);
// The word of a quality value, or null for 3 (and anything out of range).
const char* QualityWord(int quality);

// The substitution table: plain bytes 32-127 and their stored bytes.
constexpr int kScrambleFirst = 32;
constexpr int kScrambleCount = 96;
unsigned char ScrambledByte(unsigned char plain); // plain must lie in 32-127
// The plain byte stored as b, or -1 when the table holds no such stored byte.
int PlainByteOf(unsigned char b);

// Two decimal digits: the sum of the bytes modulo 100.
CString ScrambleChecksum(const CString& text);

// 1 when in could be a scrambled secret for some address key: every byte is a stored byte and
// the checksum holds. Needs no key, so a reader asks for its key only when this is 1.
int MayBeScrambledField(const CString& in);
// Decodes a scrambled secret for the address key ("192P168P0P10"): checks the checksum and
// the key (letter case ignored) and gives what follows the key. 0 when it is no valid
// scrambled form for that key; out is then untouched.
int UnscrambleFieldForKey(const CString& in, const CString& addressKey, CString& out);
// The inverse: the stored bytes of checksum + key + text. 0 when a byte of the key or the
// text lies outside 32-127 (no stored form exists); out is then untouched.
int ScrambleFieldForKey(const CString& text, const CString& addressKey, CString& out);

// Tries to unscramble a secret; the reader passes its own address-key look-up here. It is
// asked only about fields for which MayBeScrambledField is 1.
class IUnscrambler {
public:
    virtual int UnscrambleField(const CString& in, CString& out) = 0;

protected:
    ~IUnscrambler() = default;
};

// Unscrambles for one fixed address key (an empty key never unscrambles).
class CKeyUnscrambler : public IUnscrambler {
public:
    explicit CKeyUnscrambler(const CString& key) : m_key(key) {}
    int UnscrambleField(const CString& in, CString& out) override {
        return !m_key.IsEmpty() && UnscrambleFieldForKey(in, m_key, out);
    }

private:
    CString m_key;
};

// Checks and decodes one line (without its line end) read with the counter value tag (after
// its increase). record.host, .password and .quality are first set to empty, 20 asterisks and
// 3; transport is set once the word is recognised. 1: the line is a record (skip it when the
// host is empty); 0: the line is rejected and reading stops.
int DecodeRecordLine(const CString& line, uint32_t tag, IUnscrambler& unscrambler, ConnectionRecord& record);

// Writes a line that DecodeRecordLine accepts for the same tag: host and secret in double
// quotes, the quality word only for 0-2. An empty addressKey writes the plain form, otherwise
// the form scrambled for that key. 0 (line untouched) when the record cannot be written so
// that it reads back the same: an empty host; a transport other than 0 or 1; a comma, a
// control byte or a broken double-byte character in the host, or in the plain form's
// password; in the scrambled form, a byte of host or password outside 32-127.
int EncodeRecordLine(const ConnectionRecord& record, uint32_t tag, const CString& addressKey, CString& line);
