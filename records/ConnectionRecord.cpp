#include "records/ConnectionRecord.h"

#include <cstring>
#include <string>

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

// A piece of a line, read in place. The operations below do on a piece what the CString ones
// do on a copy of it, byte for byte.
struct SPiece {
    const char* p = nullptr;
    size_t n = 0;
    bool single = false; // no lead byte in it: every byte is a character

    // Notes whether the piece holds a lead byte (the pieces taken from it inherit this).
    void CheckSingle() {
        single = true;
        for (size_t i = 0; i < n; ++i)
            if (mbcs::IsLeadByte(static_cast<unsigned char>(p[i]))) {
                single = false;
                return;
            }
    }

    CString Text() const { return CString(std::string(p, n)); }
    // Where ch stands at a character boundary (counted from this piece's start), or n.
    size_t Find(char ch) const {
        if (single) {
            const void* at = std::memchr(p, ch, n);
            return at ? static_cast<size_t>(static_cast<const char*>(at) - p) : n;
        }
        for (size_t i = 0; i < n; i += mbcs::CharLen(p, i, n))
            if (p[i] == ch)
                return i;
        return n;
    }
    SPiece Before(size_t at) const { return {p, at, single}; }
    SPiece After(size_t at) const { return {p + at + 1, n - at - 1, single}; }
    void TrimLeft() {
        while (n > 0 && mbcs::IsSpace(static_cast<unsigned char>(*p))) {
            ++p;
            --n;
        }
    }
    // A blank after a lead byte counts as its second byte.
    void TrimRight() {
        if (single) {
            while (n > 0 && mbcs::IsSpace(static_cast<unsigned char>(p[n - 1])))
                --n;
            return;
        }
        size_t keep = 0;
        for (size_t i = 0; i < n;) {
            const size_t len = mbcs::CharLen(p, i, n);
            if (len > 1 || !mbcs::IsSpace(static_cast<unsigned char>(p[i])))
                keep = i + len;
            i += len;
        }
        n = keep;
    }
    void Trim() {
        TrimRight();
        TrimLeft();
    }
    void TrimAndUnquote() {
        Trim();
        if (n > 0 && p[n - 1] == '"')
            --n;
        if (n > 0 && p[0] == '"') {
            ++p;
            --n;
        }
    }
    bool Is(const char* word) const {
        const size_t m = std::strlen(word);
        return m == n && std::memcmp(p, word, n) == 0;
    }
};

// The plain bytes of a stored field whose checksum holds, written to plain when given; 0
// otherwise.
int UnscrambleChecked(SPiece in, std::string* plain);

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

int UnscrambleChecked(SPiece in, std::string* plain) {
    if (in.n < 2)
        return 0;
    const CInverseTable& inverse = InverseTable();
    if (plain)
        plain->resize(in.n);
    unsigned sum = 0;
    int written = 0;
    for (size_t i = 0; i < in.n; ++i) {
        const int j = inverse.plain[static_cast<unsigned char>(in.p[i])];
        if (j < 0)
            return 0;
        if (plain)
            (*plain)[i] = static_cast<char>(j);
        if (i >= 2)
            sum += static_cast<unsigned>(j);
        else
            written = written * 10 + (j - 48);
    }
    return written == static_cast<int>(sum % 100);
}

SPiece PieceOf(const CString& text) {
    return {text.Str().data(), text.Str().size()};
}

} // namespace

int PlainByteOf(unsigned char b) {
    return InverseTable().plain[b];
}

int MayBeScrambledField(const CString& in) {
    return UnscrambleChecked(PieceOf(in), nullptr);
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
    if (!UnscrambleChecked(PieceOf(in), &plain))
        return 0;
    // What follows the checksum: the key, then the text.
    const char* rest = plain.data() + 2;
    const size_t restLength = plain.size() - 2;
    const size_t keyLength = addressKey.Str().size();
    if (restLength < keyLength ||
        mbcs::CompareNoCase(rest, keyLength, addressKey.GetString(), std::strlen(addressKey.GetString())) != 0)
        return 0;
    out = CString(std::string(rest + keyLength, restLength - keyLength));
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
    // The line is read in place; only the fields kept become strings.
    record.host.Empty();
    record.quality = 3;
    auto hidden = [&record](int result) {
        record.password = kHiddenPassword;
        return result;
    };

    SPiece text = PieceOf(line);
    text.TrimLeft();
    text.CheckSingle();
    if (text.n < 6)
        return hidden(0);
    int transport = -1;
    if (mbcs::CompareNoCase(text.p, 6, "Datagr", 6) == 0)
        transport = 0;
    else if (mbcs::CompareNoCase(text.p, 6, "Stream", 6) == 0)
        transport = 1;
    if (transport < 0)
        return hidden(0);
    record.transport = transport;

    size_t comma = text.Find(',');
    if (comma == text.n)
        return hidden(1); // no host: the caller skips the record
    text = text.After(comma);
    comma = text.Find(',');
    if (text.n == 0 || comma == text.n)
        return hidden(1);

    SPiece host = text.Before(comma);
    host.TrimAndUnquote();
    const SPiece remainder = text.After(comma);
    const size_t secretEnd = remainder.Find(',');
    SPiece secret = remainder.Before(secretEnd);
    SPiece qualityWord;
    if (secretEnd < remainder.n) {
        qualityWord = remainder.After(secretEnd);
        qualityWord.TrimAndUnquote();
    }
    if (host.n == 0)
        return hidden(1);
    record.host = host.Text();
    secret.TrimAndUnquote();

    // The unscrambler hears only of a field that may be scrambled. A plain secret can happen to
    // read as a scrambled one too (a short key makes that likely): when the unscrambled text
    // does not carry the record tag but the stored one does, the stored one is the secret.
    const SPiece stored = secret;
    CString unscrambled;
    if (UnscrambleChecked(secret, nullptr) && unscrambler.UnscrambleField(secret.Text(), unscrambled))
        secret = PieceOf(unscrambled);

    // The record tag: the counter in eight upper-case hexadecimal digits, then the host.
    char counter[8];
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 8; ++i)
        counter[i] = kHex[(tag >> (28 - 4 * i)) & 15];
    // The host as text ends at a zero byte.
    const void* zero = std::memchr(host.p, 0, host.n);
    const size_t hostLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - host.p) : host.n;
    const size_t tagLength = 8 + hostLength;
    auto carriesTag = [&](const SPiece& s) {
        return s.n >= tagLength && std::memcmp(s.p, counter, 8) == 0 && std::memcmp(s.p + 8, host.p, hostLength) == 0;
    };
    if (!carriesTag(secret)) {
        if (secret.p == stored.p || !carriesTag(stored))
            return hidden(0);
        secret = stored;
    }
    record.password = CString(std::string(secret.p + tagLength, secret.n - tagLength));
    record.quality = qualityWord.Is("HI") ? 0 : qualityWord.Is("MID") ? 1 : qualityWord.Is("LOW") ? 2 : 3;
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
