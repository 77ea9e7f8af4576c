#include "records/ConnectionRecord.h"

#include "framework/Mbcs.h"

namespace {

// Stored byte of every plain byte 32-127, eight per row. The stored bytes are the printable
// ASCII set 0x21-0x7E without the comma and the double quote (92 values), plus the half-width
// katakana 0xB1-0xB4 (ｱｲｳｴ) to make up 96. None is white space, a control byte or Ctrl-Z, so
// the text reader, the field splitter and the trimmer leave a stored secret alone; none is a
// lead byte of code page 932 (0x81-0x9F, 0xE0-0xFC), so no multibyte scanner joins a stored
// byte with the one after it. The order is a fixed shuffle without fixed points; every writer
// of scrambled list files must use this same table.
const unsigned char kStoredBytes[kScrambleCount] = {
    0xB1, 0x43, 0x60, 0x5C, 0x5E, 0x39, 0x5A, 0x64, // 32-39
    0x7B, 0x49, 0x32, 0x69, 0x4B, 0x6F, 0x3D, 0x36, // 40-47
    0x24, 0x4D, 0x75, 0x6C, 0x70, 0x7D, 0x2D, 0x27, // 48-55
    0x68, 0x3F, 0x50, 0xB2, 0x4F, 0x23, 0x30, 0x5B, // 56-63
    0x34, 0x3A, 0x3B, 0x38, 0x26, 0x29, 0x3E, 0x28, // 64-71
    0x6A, 0x6E, 0x41, 0x58, 0x33, 0x56, 0x2F, 0x7C, // 72-79
    0x40, 0x72, 0x77, 0x76, 0x59, 0x6B, 0x55, 0x5F, // 80-87
    0x48, 0x45, 0xB3, 0x74, 0x53, 0x3C, 0x52, 0x79, // 88-95
    0x31, 0xB4, 0x57, 0x4E, 0x46, 0x37, 0x35, 0x25, // 96-103
    0x65, 0x4A, 0x54, 0x7E, 0x78, 0x42, 0x2B, 0x51, // 104-111
    0x67, 0x73, 0x6D, 0x21, 0x4C, 0x2A, 0x71, 0x2E, // 112-119
    0x63, 0x66, 0x5D, 0x47, 0x61, 0x44, 0x62, 0x7A, // 120-127
};

const char kHiddenPassword[] = "********************";

bool InScrambleRange(unsigned char c) {
    return c >= kScrambleFirst && c < kScrambleFirst + kScrambleCount;
}

// Text before the first comma and the text after it; without a comma the whole text and
// nothing. Returns whether there was a comma.
bool SplitAtComma(const CString& text, CString& before, CString& after) {
    int comma = text.Find(',');
    if (comma < 0) {
        before = text;
        after.Empty();
        return false;
    }
    before = text.Left(comma);
    after = text.Mid(comma + 1);
    return true;
}

// A field the encoder can put between double quotes and get back unchanged: no control byte,
// no comma, every lead byte followed by a trail byte.
bool IsWritableField(const CString& text) {
    const std::string& s = text.Str();
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (mbcs::IsLeadByte(c)) {
            if (i + 1 >= s.size())
                return false;
            unsigned char t = static_cast<unsigned char>(s[i + 1]);
            if (t < 0x40 || t == 0x7F || t > 0xFC)
                return false;
            ++i;
            continue;
        }
        if (c < 0x20 || c == ',')
            return false;
    }
    return true;
}

bool AllInScrambleRange(const CString& text) {
    for (char ch : text.Str())
        if (!InScrambleRange(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

} // namespace

CString RecordTagText(uint32_t tag, const CString& host) {
    CString text;
    text.Format("%08X%s", static_cast<unsigned>(tag), host.GetString());
    return text;
}

CString TrimAndUnquote(const CString& field) {
    CString text = field;
    text.Trim();
    int n = text.GetLength();
    if (n > 0 && text.GetAt(n - 1) == '"')
        text = text.Left(n - 1);
    if (!text.IsEmpty() && text.GetAt(0) == '"')
        text = text.Mid(1);
    return text;
}

int TransportOfWord(const CString& word) {
    if (word.GetLength() < 6)
        return -1;
    const char* w = word.GetString();
    if (mbcs::CompareNoCase(w, 6, "Datagr", 6) == 0)
        return 0;
    if (mbcs::CompareNoCase(w, 6, "Stream", 6) == 0)
        return 1;
    return -1;
}

int QualityOfWord(const CString& word) {
    if (word == "HI")
        return 0;
    if (word == "MID")
        return 1;
    if (word == "LOW")
        return 2;
    return 3;
}

const char* QualityWord(int quality) {
    static const char* const words[] = {"HI", "MID", "LOW"};
    return quality >= 0 && quality < 3 ? words[quality] : nullptr;
}

unsigned char ScrambledByte(unsigned char plain) {
    return InScrambleRange(plain) ? kStoredBytes[plain - kScrambleFirst] : 0;
}

namespace {

// Stored byte -> plain byte (or -1), built once from the table.
struct CInverseTable {
    short plain[256];
    CInverseTable() {
        for (short& p : plain)
            p = -1;
        for (int j = 0; j < kScrambleCount; ++j)
            plain[kStoredBytes[j]] = static_cast<short>(j + kScrambleFirst);
    }
};

const CInverseTable& InverseTable() {
    static const CInverseTable table;
    return table;
}

// The plain text of a stored field whose checksum holds; 0 otherwise.
int UnscrambleChecked(const CString& in, std::string& plain) {
    if (in.GetLength() < 2)
        return 0;
    const CInverseTable& inverse = InverseTable();
    plain.clear();
    plain.reserve(in.Str().size());
    for (char ch : in.Str()) {
        int j = inverse.plain[static_cast<unsigned char>(ch)];
        if (j < 0)
            return 0;
        plain += static_cast<char>(j);
    }
    unsigned sum = 0;
    for (size_t i = 2; i < plain.size(); ++i)
        sum += static_cast<unsigned char>(plain[i]);
    int written = (static_cast<unsigned char>(plain[0]) - 48) * 10 + (static_cast<unsigned char>(plain[1]) - 48);
    return written == static_cast<int>(sum % 100);
}

} // namespace

int PlainByteOf(unsigned char b) {
    return InverseTable().plain[b];
}

int MayBeScrambledField(const CString& in) {
    std::string plain;
    return UnscrambleChecked(in, plain);
}

CString ScrambleChecksum(const CString& text) {
    unsigned sum = 0;
    for (char ch : text.Str())
        sum += static_cast<unsigned char>(ch);
    CString digits;
    digits.Format("%02u", sum % 100);
    return digits;
}

int UnscrambleFieldForKey(const CString& in, const CString& addressKey, CString& out) {
    std::string plain;
    if (!UnscrambleChecked(in, plain))
        return 0;
    CString rest(plain.substr(2));
    int keyLength = addressKey.GetLength();
    if (rest.GetLength() < keyLength || rest.Left(keyLength).CompareNoCase(addressKey) != 0)
        return 0;
    out = rest.Mid(keyLength);
    return 1;
}

int ScrambleFieldForKey(const CString& text, const CString& addressKey, CString& out) {
    CString body = addressKey + text;
    if (!AllInScrambleRange(body))
        return 0;
    CString plain = ScrambleChecksum(body) + body;
    std::string stored;
    stored.reserve(plain.Str().size());
    for (char ch : plain.Str())
        stored += static_cast<char>(ScrambledByte(static_cast<unsigned char>(ch)));
    out = CString(stored);
    return 1;
}

int DecodeRecordLine(const CString& line, uint32_t tag, IUnscrambler& unscrambler, ConnectionRecord& record) {
    record.host.Empty();
    record.password = kHiddenPassword;
    record.quality = 3;

    CString text = line;
    text.TrimLeft();
    int transport = TransportOfWord(text);
    if (transport < 0)
        return 0;
    record.transport = transport;

    CString word, rest;
    if (SplitAtComma(text, word, rest))
        text = rest;
    if (text.IsEmpty() || text.Find(',') < 0)
        return 1; // no host: the caller skips the record

    CString host, remainder;
    SplitAtComma(text, host, remainder);
    host = TrimAndUnquote(host);

    CString secret, qualityWord;
    if (SplitAtComma(remainder, secret, qualityWord))
        qualityWord = TrimAndUnquote(qualityWord);
    secret.Trim();
    record.host = host;
    if (host.IsEmpty())
        return 1;
    secret = TrimAndUnquote(secret);

    CString unscrambled;
    if (unscrambler.UnscrambleField(secret, unscrambled))
        secret = unscrambled;

    CString tagText = RecordTagText(tag, host);
    if (secret.GetLength() < tagText.GetLength() || secret.Left(tagText.GetLength()) != tagText)
        return 0;
    record.password = secret.Mid(tagText.GetLength());
    record.quality = QualityOfWord(qualityWord);
    return 1;
}

int EncodeRecordLine(const ConnectionRecord& record, uint32_t tag, const CString& addressKey, CString& line) {
    if (record.host.IsEmpty() || (record.transport != 0 && record.transport != 1))
        return 0;
    // The host always stands plainly in its field; so does the password in the plain form.
    if (!IsWritableField(record.host) || (addressKey.IsEmpty() && !IsWritableField(record.password)))
        return 0;
    CString secret = RecordTagText(tag, record.host) + record.password;
    if (!addressKey.IsEmpty() && !ScrambleFieldForKey(secret, addressKey, secret))
        return 0;
    CString text = record.transport == 1 ? "Stream" : "Datagram";
    text += ",\"" + record.host + "\",\"" + secret + "\"";
    if (const char* word = QualityWord(record.quality))
        text += CString(",") + word;
    line = text;
    return 1;
}
