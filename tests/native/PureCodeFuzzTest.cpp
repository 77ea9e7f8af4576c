// Generated inputs for the pure scanners and decoders, under the sanitizers: no read or write
// outside the input, no undefined behaviour, and the documented round trips hold. The inputs
// come from a fixed seed, so every run checks the same cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/DialogTemplate.h"
#include "framework/Mbcs.h"
#include "framework/String.h"
#include "records/ConnectionRecord.h"
#include "sysutil/OsEdition.h"

namespace {

// Bytes biased towards what breaks scanners: lead bytes, 0x5C trail bytes, commas, quotes, NULs.
std::string RandomBytes(std::mt19937& rng, size_t maxLength) {
    static const unsigned char kInteresting[] = {0x81, 0x95, 0x83, 0x5C, 0x9F, 0xE0, 0xFC, 0xFD, 0x80, 0xA0,
                                                 ',',  '"',  ' ',  '\t', '\\', 0x00, 0x1A, 'a',  'A',  0x7F};
    std::uniform_int_distribution<size_t> length(0, maxLength);
    // One byte in four comes from the interesting list; the other three are uniform over 0–255.
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<size_t> special(0, sizeof(kInteresting) - 1);
    // The length runs from 0 to maxLength inclusive, so empty inputs are generated too.
    std::string s(length(rng), '\0');
    for (char& c : s)
        c = static_cast<char>(pick(rng) == 0 ? kInteresting[special(rng)] : any(rng));
    return s;
}

// Exactly-sized heap copy, so that any read past the end is caught.
std::vector<char> Exact(const std::string& s) {
    // An empty string gives an empty vector, whose data() may be null, so the scanners also see a
    // null pointer with length 0.
    return std::vector<char>(s.begin(), s.end());
}

} // namespace

// Each text is scanned by every function, and the results are checked against one another rather
// than against fixed answers.
TEST(PureCodeFuzz, MultibyteScannersStayInsideTheirText) {
    std::mt19937 rng(20261212);
    for (int i = 0; i < 20000; ++i) {
        std::string text = RandomBytes(rng, 40);
        std::vector<char> buf = Exact(text);
        const char* p = buf.data();
        size_t n = buf.size();
        size_t chars = mbcs::CharCount(p, n);
        EXPECT_LE(chars, n);
        long back = mbcs::ReverseFind(p, n, '\\');
        if (back >= 0) {
            EXPECT_EQ('\\', p[back]);
        }
        // Find with a needle of length 1 from offset 0 must agree with ReverseFind: a backslash
        // found in one direction must be found in the other.
        long found = mbcs::Find(p, n, "\\", 1, 0);
        EXPECT_EQ(found < 0, back < 0);
        // Cutting at half the bytes may move back to the start of a character, but never past the
        // limit.
        size_t cut = mbcs::CutAtCharBoundary(p, n, n / 2);
        EXPECT_LE(cut, n / 2);
        std::vector<char> upper = buf;
        mbcs::ToUpper(upper.data(), upper.size());
        // The upper-cased copy must compare equal to the original ignoring case, so ToUpper
        // changes only what CompareNoCase treats as case.
        EXPECT_EQ(0, mbcs::CompareNoCase(p, n, upper.data(), upper.size()));
    }
}

TEST(PureCodeFuzz, StringOperationsOnArbitraryBytes) {
    std::mt19937 rng(7);
    for (int i = 0; i < 5000; ++i) {
        CString s(RandomBytes(rng, 30));
        CString t = s;
        t.Trim();
        EXPECT_LE(t.GetLength(), s.GetLength());
        // After every comma is replaced, Find must no longer see any comma.
        t.Replace(",", "P");
        EXPECT_EQ(-1, t.Find(','));
        // With no quote, Find returns -1, and Left(-1) must still give a string no longer than s.
        CString head = s.Left(s.Find('"'));
        EXPECT_LE(head.GetLength(), s.GetLength());
        // Case changes are run only for faults under the sanitizers; their results are not
        // checked.
        s.MakeLower();
        s.MakeUpper();
    }
}

// Offsets where a character starts, as the scanners read the text (the end included).
std::vector<size_t> Boundaries(const std::string& s) {
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size(); i += mbcs::CharLen(s.data(), i, s.size()))
        at.push_back(i);
    at.push_back(s.size());
    return at;
}

TEST(PureCodeFuzz, TrimRightAndEmptyFindStopOnCharacterBoundaries) {
    std::mt19937 rng(2112);
    for (int i = 0; i < 20000; ++i) {
        std::string text = RandomBytes(rng, 24);
        std::vector<size_t> bounds = Boundaries(text);
        CString s(text);
        // TrimRight must leave a prefix of the text that ends on a character boundary, and every
        // byte it cut must be a single-byte blank by IsSpace.
        s.TrimRight();
        size_t n = static_cast<size_t>(s.GetLength());
        // A prefix that ends on a boundary, with only single-byte blanks cut after it.
        ASSERT_EQ(text.substr(0, n), s.Str());
        EXPECT_TRUE(std::find(bounds.begin(), bounds.end(), n) != bounds.end()) << n;
        for (size_t k = n; k < text.size(); ++k)
            EXPECT_TRUE(mbcs::IsSpace(static_cast<unsigned char>(text[k])));
        // The start runs from 0 to size + 1, so a start one past the end is tried as well.
        int start = static_cast<int>(rng() % (text.size() + 2));
        int found = CString(text).Find("", start);
        if (static_cast<size_t>(start) > text.size()) {
            EXPECT_EQ(-1, found);
        } else {
            // An empty needle is found at the first boundary at or after the start: in "\x81Aa"
            // the boundaries are 0, 2 and 3, so a start of 1 gives 2.
            auto next = std::lower_bound(bounds.begin(), bounds.end(), static_cast<size_t>(start));
            EXPECT_EQ(static_cast<int>(*next), found);
        }
    }
}

TEST(PureCodeFuzz, RecordsRoundTripAndArbitraryLinesNeverFault) {
    std::mt19937 rng(42);
    // Hosts and passwords use the codes 32–127; quality is 0–3 and transport 0 or 1.
    std::uniform_int_distribution<int> printable(32, 127), small(0, 12), quality(0, 3), transport(0, 1);
    const CString key = "192P168P0P10";
    CKeyUnscrambler unscrambler(key);
    // The tag advances each iteration, so records are written and read under a changing tag.
    uint32_t tag = NextRecordTag(kRecordTagSeed);
    for (int i = 0; i < 5000; ++i, tag = NextRecordTag(tag)) {
        ConnectionRecord record;
        // The host has at least one character because a decoded empty host ends decoding before
        // the password, which then would not round trip.
        int hostLength = 1 + small(rng);
        for (int k = 0; k < hostLength; ++k)
            record.host += static_cast<char>(printable(rng));
        for (int k = small(rng); k > 0; --k)
            record.password += static_cast<char>(printable(rng));
        record.transport = transport(rng);
        record.quality = quality(rng);
        // Each record is encoded once with an empty key and once with the key, so both line forms
        // go back through the same decoder.
        for (const CString& useKey : {CString(), key}) {
            CString line;
            if (!EncodeRecordLine(record, tag, useKey, line))
                continue; // a record that cannot be written faithfully (a comma in the host, ...)
            ConnectionRecord back;
            ASSERT_TRUE(DecodeRecordLine(line, tag, unscrambler, back)) << line.GetString();
            EXPECT_EQ(record.host, back.host);
            EXPECT_EQ(record.password, back.password);
            EXPECT_EQ(record.transport, back.transport);
            EXPECT_EQ(record.quality, back.quality);
        }
        // Any line at all: decoded or refused, nothing else.
        ConnectionRecord any;
        CString line(RandomBytes(rng, 60));
        int result = DecodeRecordLine(line, tag, unscrambler, any);
        EXPECT_TRUE(result == 0 || result == 1);
    }
}

namespace {

// The record decoder as it was written with string copies, kept here to hold the in-place
// decoder to the same results.
bool SplitAtCommaCopy(const CString& text, CString& before, CString& after) {
    // With no comma the whole text goes to before, after is emptied and the result is false;
    // otherwise the text is split at its first comma.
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

// The record is first reset to an empty host, a 20-star password and quality 3, which a partial
// line leaves in place; a line like "Stream, pc1, <tag text>abc, HI" yields host pc1 and password
// abc.
int DecodeRecordLineCopy(const CString& line, uint32_t tag, IUnscrambler& unscrambler, ConnectionRecord& record) {
    record.host.Empty();
    record.password = "********************";
    record.quality = 3;
    CString text = line;
    text.TrimLeft();
    int transport = TransportOfWord(text);
    // Transport is written only after the leading word is recognised, so a refused line leaves the
    // caller's transport unchanged.
    if (transport < 0)
        return 0;
    record.transport = transport;
    CString word, rest;
    if (SplitAtCommaCopy(text, word, rest))
        text = rest;
    // With no comma after the host there is no secret field, and the line counts as decoded with
    // an empty host.
    if (text.IsEmpty() || text.Find(',') < 0)
        return 1;
    CString host, remainder;
    SplitAtCommaCopy(text, host, remainder);
    host = TrimAndUnquote(host);
    CString secret, qualityWord;
    // The quality word is trimmed and unquoted only when a comma follows the secret; otherwise it
    // stays empty.
    if (SplitAtCommaCopy(remainder, secret, qualityWord))
        qualityWord = TrimAndUnquote(qualityWord);
    secret.Trim();
    record.host = host;
    if (host.IsEmpty())
        return 1;
    // The secret is unscrambled when the unscrambler accepts it and used as it stands otherwise,
    // so both scrambled and plain secrets reach the tag comparison.
    secret = TrimAndUnquote(secret);
    CString unscrambled;
    if (unscrambler.UnscrambleField(secret, unscrambled))
        secret = unscrambled;
    CString tagText = RecordTagText(tag, host);
    // A secret that does not begin with the tag text for this tag and host refuses the line,
    // though the host has already been stored.
    if (secret.GetLength() < tagText.GetLength() || secret.Left(tagText.GetLength()) != tagText)
        return 0;
    record.password = secret.Mid(tagText.GetLength());
    record.quality = QualityOfWord(qualityWord);
    return 1;
}

} // namespace

// Lines made of pieces of valid records (words in any case, blanks and quotes around fields,
// double-byte characters, zero bytes, tags right and wrong, both forms) and arbitrary bytes:
// the in-place decoder gives what the copying one gave, return value and every field.
TEST(PureCodeFuzz, InPlaceRecordDecodingMatchesTheCopyingDecoder) {
    std::mt19937 rng(7);
    const CString key = "192P168P0P10";
    CKeyUnscrambler unscrambler(key);
    // The words include cut-short, plural, padded and empty forms, so both recognised and refused
    // transports occur.
    const char* const words[] = {"Datagram", "stream", "STREAMS", "Datagr", "Strea", "  Stream", "\tDatagram", ""};
    const char* const blanks[] = {"", " ", "\t", " \r ", "\x81 ", "\"", "\" ", " \""};
    // Built from a C string, "h\0st" stops at its NUL and becomes "h".
    const char* const hosts[] = {"pc1", "192.168.0.2", "\x83\x5C\x83\x5C", "a\x81", "", "h\0st", "\x81,x"};
    const char* const qualities[] = {"HI", "MID", "LOW", "hi", " \"LOW\" ", "MID,HI", ""};
    // The range up to 2^20 is only reduced modulo small counts for each choice.
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    auto any = [&](auto& list) { return std::string(list[pick(rng) % (sizeof list / sizeof list[0])]); };
    uint32_t tag = NextRecordTag(kRecordTagSeed);
    int decoded = 0;
    for (int i = 0; i < 20000; ++i, tag = NextRecordTag(tag)) {
        std::string line;
        // Every fifth line is random bytes; the rest are built from pieces of records.
        if (i % 5 == 4) {
            line = RandomBytes(rng, 50);
        } else {
            const std::string host = any(hosts);
            // One built line in four carries tag + 3, so the tag comparison fails for it.
            const uint32_t lineTag = pick(rng) % 4 ? tag : tag + 3;
            CString secret = RecordTagText(lineTag, CString(host)) + CString(RandomBytes(rng, 6));
            if (pick(rng) % 2) {
                CString stored;
                // One scrambled secret in four uses a different key text than the unscrambler
                // holds.
                if (ScrambleFieldForKey(secret, pick(rng) % 4 ? key : CString("10P0P168P192"), stored))
                    secret = stored;
            }
            line = any(words) + any(blanks) + "," + any(blanks) + host + any(blanks);
            // Seven lines in eight carry a secret field, and half of the lines a quality field.
            if (pick(rng) % 8)
                line += "," + any(blanks) + secret.Str() + any(blanks);
            if (pick(rng) % 2)
                line += "," + any(blanks) + any(qualities) + any(blanks);
        }
        ConnectionRecord fast, copy;
        // Both records get the same preset transport, so a refused line must leave that same value
        // in both.
        fast.transport = copy.transport = pick(rng) % 3;
        const int a = DecodeRecordLine(CString(line), tag, unscrambler, fast);
        const int b = DecodeRecordLineCopy(CString(line), tag, unscrambler, copy);
        ASSERT_EQ(a, b) << "line " << i;
        ASSERT_EQ(fast.host, copy.host) << "line " << i;
        ASSERT_EQ(fast.password, copy.password) << "line " << i;
        ASSERT_EQ(fast.transport, copy.transport) << "line " << i;
        ASSERT_EQ(fast.quality, copy.quality) << "line " << i;
        // Counts lines that reached the password: decoded, with a host, and a password other than
        // the placeholder.
        decoded += a == 1 && !fast.host.IsEmpty() && fast.password.Str() != "********************";
    }
    EXPECT_GT(decoded, 1000) << "the lines reach the tag comparison often enough";
}

TEST(PureCodeFuzz, DialogTemplatesTruncatedOrCorruptedAreRefusedOrSplitWithinBounds) {
    // A DLGTEMPLATEEX with a font, one class-id control and one button.
    std::vector<uint8_t> t;
    // Words and dwords are written little-endian, strings as UTF-16 with a terminating zero, and
    // align pads to a 4-byte boundary before each item.
    auto word = [&](uint16_t w) {
        t.push_back(static_cast<uint8_t>(w));
        t.push_back(static_cast<uint8_t>(w >> 8));
    };
    auto dword = [&](uint32_t d) {
        word(static_cast<uint16_t>(d));
        word(static_cast<uint16_t>(d >> 16));
    };
    auto text = [&](const char16_t* s) {
        while (*s)
            word(*s++);
        word(0);
    };
    auto align = [&] {
        while (t.size() % 4)
            t.push_back(0);
    };
    // Version 1 followed by 0xFFFF is what marks the extended dialog template.
    word(1);
    word(0xFFFF);
    dword(0);
    dword(0);
    // The 0x40 bit of this style is DS_SETFONT, which makes the point size, weight, italic,
    // charset and face name present.
    dword(0x80C80040u);
    // Two items follow, then position and size 0, 0, 100, 80, no menu, the default class and the
    // title "T".
    word(2);
    word(0);
    word(0);
    word(100);
    word(80);
    word(0);
    word(0);
    text(u"T");
    word(9);
    word(400);
    t.push_back(0);
    t.push_back(1);
    text(u"MS Shell Dlg");
    // Each item starts on a 4-byte boundary in the extended template.
    align();
    dword(0);
    dword(0);
    dword(0x50010000u);
    word(0);
    word(0);
    word(100);
    word(60);
    // The id is a dword in extended items; 1000 is the id the split must report.
    dword(1000);
    // The class is given as a braced id string instead of an ordinal, which makes this the
    // class-id control.
    text(u"{E31218E8-3478-4F62-9EF1-EECDB846D846}");
    // An empty title and no extra creation data end this item.
    word(0);
    word(0);
    align();
    dword(0);
    dword(0);
    dword(0x50010001u);
    word(10);
    word(65);
    word(40);
    word(12);
    dword(1);
    // 0xFFFF followed by 0x0080 names the predefined button class by ordinal, so this item is
    // kept.
    word(0xFFFF);
    word(0x0080);
    text(u"OK");
    word(0);

    std::vector<uint8_t> stripped;
    std::vector<CDialogClassIdControl> removed;
    // The split removes the one class-id control from the template and reports it with its id.
    ASSERT_TRUE(SplitClassIdControls(t.data(), t.size(), &stripped, &removed));
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ(1000u, removed[0].id);

    std::mt19937 rng(99);
    // The same range gives three mutation positions and a kept length of 1 to the whole template.
    std::uniform_int_distribution<size_t> at(0, t.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> copy = t;
        for (int k = 0; k < 3; ++k)
            copy[at(rng)] = static_cast<uint8_t>(byte(rng));
        copy.resize(at(rng) + 1);
        std::vector<uint8_t> heap(copy.begin(), copy.end()); // exactly sized
        std::vector<uint8_t> out;
        std::vector<CDialogClassIdControl> controls;
        if (SplitClassIdControls(heap.data(), heap.size(), &out, &controls)) {
            // Any accepted template, the output may exceed the input only by 4 bytes per removed
            // control plus 8.
            EXPECT_LE(out.size(), heap.size() + 4 * (controls.size() + 2));
        }
    }
}

TEST(PureCodeFuzz, EveryVersionRecordGetsAnEditionAndNtStaysAtTwentyOrMore) {
    std::mt19937 rng(3);
    // Versions range 0–120, platforms 0–3 and builds 0–70000.
    std::uniform_int_distribution<unsigned long> version(0, 120), platform(0, 3), build(0, 70000);
    for (int i = 0; i < 20000; ++i) {
        OsVersionRecord record;
        record.major = version(rng);
        record.minor = version(rng);
        record.build = build(rng);
        record.platform = platform(rng);
        std::string service = RandomBytes(rng, 127);
        // Up to 127 random bytes are copied into the service text, which may hold an earlier NUL,
        // and its last byte is always set to zero.
        std::memcpy(record.service, service.data(), service.size());
        record.service[127] = 0;
        // Product type and suite mask are drawn from the same ranges as platform and build.
        record.productType = static_cast<unsigned>(platform(rng));
        record.suiteMask = static_cast<unsigned>(build(rng));
        CString name;
        int code = DecideOsEdition(record, name);
        // Platform 2 is the Windows NT platform id, and only it gets codes of 20 or more; every
        // other platform stays below 20.
        if (record.platform == 2) {
            EXPECT_GE(code, 20) << record.major << "." << record.minor;
        } else {
            EXPECT_LT(code, 20);
        }
    }
}
