// Connection-list records: the line codec, the substitution table and reading list files.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <set>
#include <string>
#include <vector>

#include "framework/Mbcs.h"
#include "integrated/ConnectionFile.h"
#include "records/AddressKey.h"
#include "records/ConnectionRecord.h"

namespace {

// Tags of a list's first and second lines. The tests expect each line's tag to be three above the
// one before: a line fails under its own tag plus 3, the reader reports kSecondTag after line two,
// and third lines are built with kRecordTagSeed + 9.
const uint32_t kFirstTag = kRecordTagSeed + 3;
const uint32_t kSecondTag = kRecordTagSeed + 6;
// TEST-NET-3: never this PC's address.
const char kOtherKey[] = "203P0P113P77";

// Gives the text a plain password field must start with on a line of this tag and host; test lines
// are written as word, host, then this prefix followed directly by the password.
CString Tag(uint32_t tag, const char* host) {
    return RecordTagText(tag, host);
}

// WinSock for the address look-up, as the program starts it.
class CWinSockEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        WSADATA data;
        // Asks for WinSock 1.1; the flag keeps WSACleanup from running when start-up failed.
        m_started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    }
    void TearDown() override {
        if (m_started)
            WSACleanup();
    }

private:
    bool m_started = false;
};
const ::testing::Environment* const s_winsock = ::testing::AddGlobalTestEnvironment(new CWinSockEnvironment);

// A list file in the temporary folder, removed afterwards.
class ListFile : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t dir[MAX_PATH], name[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        // With 0 as the unique number, GetTempFileNameW picks a free name and creates an empty
        // file under it, so the file exists before any Write.
        GetTempFileNameW(dir, L"nxl", 0, name);
        m_path = name;
    }
    void TearDown() override { DeleteFileW(m_path.c_str()); }

    void Write(const std::string& bytes) {
        // CREATE_ALWAYS truncates, so each Write replaces the whole file; the ASSERT ends only
        // this helper, not the calling test.
        HANDLE h = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    CString Path() const {
        char buffer[MAX_PATH * 2] = {};
        // UseFile takes a narrow path, so the wide temporary path is converted in code page 932;
        // the buffer is twice MAX_PATH because a character may take two bytes.
        WideCharToMultiByte(932, 0, m_path.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
        return buffer;
    }
    // Every record read until ReadRecord fails.
    std::vector<ConnectionRecord> ReadAll(CConnectionFile& file) {
        std::vector<ConnectionRecord> records;
        // One record is reused for every read, so any field ReadRecord leaves unset keeps the
        // previous line's value.
        ConnectionRecord r;
        while (file.ReadRecord(r.host, r.password, r.transport, r.quality))
            records.push_back(r);
        return records;
    }
    std::vector<ConnectionRecord> ReadAll() {
        CConnectionFile file;
        file.UseFile(Path(), 1);
        return ReadAll(file);
    }

    std::wstring m_path;
};

CString ThisPcKey() {
    CString key;
    EXPECT_TRUE(CConnectionFile::LocalAddressKey(key));
    return key;
}

} // namespace

// --- The substitution table ------------------------------------------------------------------

TEST(ScrambleTable, StoredBytesAreDistinctAndSurviveTheReader) {
    std::set<unsigned char> seen;
    // Each plain byte in the table's range must map to its own stored byte that maps back, and no
    // stored byte may be one the line reader treats specially: blanks, control bytes, DEL, the
    // separator, quotes or double-byte lead bytes.
    for (int plain = kScrambleFirst; plain < kScrambleFirst + kScrambleCount; ++plain) {
        unsigned char stored = ScrambledByte(static_cast<unsigned char>(plain));
        SCOPED_TRACE(plain);
        EXPECT_TRUE(seen.insert(stored).second);
        EXPECT_GT(stored, 0x20); // no control byte, no Ctrl-Z, no blank
        EXPECT_NE(0x7F, stored);
        EXPECT_NE(',', stored);
        EXPECT_NE('"', stored);
        EXPECT_FALSE(mbcs::IsLeadByte(stored));
        EXPECT_EQ(plain, PlainByteOf(stored));
    }
    // Bytes the table never stores map to -1.
    EXPECT_EQ(-1, PlainByteOf(','));
    EXPECT_EQ(-1, PlainByteOf(' '));
}

TEST(ScrambleTable, UnscrambleChecksTheChecksumAndTheAddressKey) {
    CString stored;
    // The key is a dotted address written with P in place of each dot, as the LocalAddressKey test
    // checks.
    ASSERT_TRUE(ScrambleFieldForKey("5C3E91DApc01pw", "10P1P2P3", stored));
    CString out = "untouched";
    EXPECT_TRUE(UnscrambleFieldForKey(stored, "10P1P2P3", out));
    EXPECT_EQ(CString("5C3E91DApc01pw"), out);
    EXPECT_TRUE(UnscrambleFieldForKey(stored, "10p1p2p3", out)) << "the key's letter case is ignored";

    out = "untouched";
    // A key differing in one digit must fail; this and every later failing call must leave out as
    // it was.
    EXPECT_FALSE(UnscrambleFieldForKey(stored, "10P1P2P4", out));
    CString damaged = stored;
    // The new last byte is one the table does store, so the field stays well formed and only the
    // checksum can catch the change.
    damaged.SetAt(damaged.GetLength() - 1, static_cast<char>(ScrambledByte('x')));
    EXPECT_FALSE(UnscrambleFieldForKey(damaged, "10P1P2P3", out)) << "checksum";
    // A field must be at least two bytes, the size of the checksum digits.
    EXPECT_FALSE(UnscrambleFieldForKey(stored.Left(1), "", out)) << "shorter than two bytes";
    EXPECT_FALSE(UnscrambleFieldForKey(stored + ",", "10P1P2P3", out)) << "a byte the table does not store";
    EXPECT_EQ(CString("untouched"), out);

    // The checksum digits: sum of the bytes after them, modulo 100, leading zero kept.
    EXPECT_EQ(CString("05"), ScrambleChecksum(CString("\x69", 1))); // 105
    EXPECT_FALSE(ScrambleFieldForKey("pw\x80", "10P1P2P3", stored)) << "no stored form above 127";
}

// --- Decoding single lines ------------------------------------------------------------------

struct LineCase {
    const char* name;
    std::string line;
    uint32_t tag;
    // Expected return of DecodeRecordLine: 1 for an accepted line, 0 for a rejected one.
    int result;
    const char* host;
    const char* password;
    // Expected transport: 1 for a stream word, 0 for datagram, -1 where the decoder leaves the
    // preset value.
    int transport;
    // Expected quality: the cases give HI 0, MID 1, LOW 2, and 3 when the field is missing, in
    // another letter case or followed by more text.
    int quality;
};
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(RecordLine, Decodes) {
    const LineCase& c = GetParam();
    CKeyUnscrambler noKey("");
    ConnectionRecord r;
    // Preset so the rejected-word cases can show the decoder never assigned a transport.
    r.transport = -1;
    EXPECT_EQ(c.result, DecodeRecordLine(c.line, c.tag, noKey, r));
    EXPECT_EQ(CString(c.host), r.host);
    EXPECT_EQ(CString(c.password), r.password);
    EXPECT_EQ(c.transport, r.transport);
    EXPECT_EQ(c.quality, r.quality);
}

const char kHidden[] = "********************";
const std::string kPc01 = Tag(kFirstTag, "pc01").Str();
// Both characters end in a 0x5C trail byte in code page 932, the byte of a backslash, so this host
// checks that fields are scanned as double-byte text.
const std::string kOmote = Tag(kFirstTag, "表ソ").Str();

// The cases pin these rules: the transport word is matched on its first six bytes in any letter
// case; blanks around fields and the quotes round them go, blanks inside quotes stay; the tag
// prefix depends on the host's letter case; an unknown or short word rejects the line with nothing
// set, while a word with fewer than three fields, or an empty host, is accepted with an empty
// host.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordLine,
    ::testing::Values(
        LineCase{"FirstLineExample", "stream,pc01," + kPc01 + "secret,LOW", kFirstTag, 1, "pc01", "secret", 1, 2},
        LineCase{"SameLineSecondIsRejected", "stream,pc01," + kPc01 + "secret,LOW", kSecondTag, 0, "pc01", kHidden, 1,
                 3},
        LineCase{"Datagram", "Datagram,pc01," + kPc01 + ",HI", kFirstTag, 1, "pc01", "", 0, 0},
        LineCase{"SixBytesOnly", "datagr123,pc01," + kPc01 + "pw,MID", kFirstTag, 1, "pc01", "pw", 0, 1},
        LineCase{"QuotesAndBlanksGo", "  STREAM , \"pc01\" , \"" + kPc01 + "p w \" , \"LOW\" ", kFirstTag, 1, "pc01",
                 "p w ", 1, 2},
        LineCase{"QualityIsCaseSensitive", "Stream,pc01," + kPc01 + "pw,hi", kFirstTag, 1, "pc01", "pw", 1, 3},
        LineCase{"QualityRestOfLine", "Stream,pc01," + kPc01 + "pw,LOW,x", kFirstTag, 1, "pc01", "pw", 1, 3},
        LineCase{"NoQuality", "Stream,pc01," + kPc01 + "pw", kFirstTag, 1, "pc01", "pw", 1, 3},
        LineCase{"TagIsCaseSensitive", "Stream,PC01," + kPc01 + "pw", kFirstTag, 0, "PC01", kHidden, 1, 3},
        LineCase{"DoubleByteHostWithBackslashTrail", "Stream,表ソ," + kOmote + "パス", kFirstTag, 1, "表ソ", "パス", 1,
                 3},
        LineCase{"UnknownWord", "Strean,pc01," + kPc01 + "pw", kFirstTag, 0, "", kHidden, -1, 3},
        LineCase{"ShortWord", "Strea", kFirstTag, 0, "", kHidden, -1, 3},
        LineCase{"Empty", "", kFirstTag, 0, "", kHidden, -1, 3},
        LineCase{"WordOnly", "Stream", kFirstTag, 1, "", kHidden, 1, 3},
        LineCase{"TwoFields", "Stream,pc01", kFirstTag, 1, "", kHidden, 1, 3},
        LineCase{"EmptyHostIsSkipped", "Stream, \"\" ,garbage", kFirstTag, 1, "", kHidden, 1, 3}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// --- Encoding, then decoding ----------------------------------------------------------------

TEST(RecordRoundTrip, EncoderAndReaderAgree) {
    // Every byte from the blank to DEL once; the plain form cannot hold the comma, so a copy
    // without it is made.
    std::string everyByte;
    for (int c = 32; c < 128; ++c)
        everyByte += static_cast<char>(c);
    std::string everyByteButComma = everyByte;
    everyByteButComma.erase(everyByteButComma.find(','), 1);

    struct Case {
        ConnectionRecord record;
        bool plain;     // the plain form can hold it
        bool scrambled; // the scrambled form can hold it
    };
    // The flags record what each form holds: the plain form loses the comma, the scrambled form
    // loses bytes above 127 such as double-byte text, and neither takes an empty host, a comma in
    // the host, a line break or a lead byte cut off at the end.
    const std::vector<Case> cases = {
        {{"pc01", "secret", 1, 2}, true, true},
        {{"pc01", "", 0, 3}, true, true},
        {{" 10.0.0.5 ", "  lead and trail  ", 0, 0}, true, true},
        {{"\"q\"", "\"quoted\"", 1, 1}, true, true},
        {{"host", everyByteButComma, 1, 0}, true, true},
        {{"host", everyByte, 0, 2}, false, true},
        {{"表ソ", "パスワード表", 1, 2}, true, false},
        {{"", "pw", 1, 2}, false, false},
        {{"pc,01", "pw", 1, 2}, false, false},
        {{"pc01", "line\nbreak", 1, 2}, false, false},
        {{"pc01", "cut\x81", 1, 2}, false, false},
    };
    // An empty key selects the plain form, any other key the scrambled form.
    for (const char* key : {"", "192P168P0P10"}) {
        // The last tag checks wrap-around: 0xFFFFFFFE + 3 overflows uint32_t to 1 in the
        // moved-line check.
        for (uint32_t tag : {kFirstTag, kRecordTagSeed + 300u, 0xFFFFFFFEu}) {
            for (size_t i = 0; i < cases.size(); ++i) {
                const Case& c = cases[i];
                SCOPED_TRACE(::testing::Message() << "case " << i << " key '" << key << "' tag " << tag);
                bool writable = *key ? c.scrambled : c.plain;
                CString line = "untouched";
                ASSERT_EQ(writable ? 1 : 0, EncodeRecordLine(c.record, tag, key, line));
                if (!writable) {
                    EXPECT_EQ(CString("untouched"), line);
                    continue;
                }
                CKeyUnscrambler unscrambler(key);
                ConnectionRecord back;
                ASSERT_EQ(1, DecodeRecordLine(line, tag, unscrambler, back)) << line.GetString();
                EXPECT_EQ(c.record.host, back.host);
                EXPECT_EQ(c.record.password, back.password);
                EXPECT_EQ(c.record.transport, back.transport);
                EXPECT_EQ(c.record.quality, back.quality);
                if (*key) {
                    CKeyUnscrambler other(kOtherKey);
                    EXPECT_EQ(0, DecodeRecordLine(line, tag, other, back)) << "read on another PC";
                }
                // Plus 3 is the next line's tag, so a line moved down one must no longer decode.
                EXPECT_EQ(0, DecodeRecordLine(line, tag + 3, unscrambler, back)) << "moved one line down";
            }
        }
    }
}

// --- Reading list files ---------------------------------------------------------------------

TEST_F(ListFile, TheFirstLineExampleGivesItsRecordAndTheSameLineSecondStopsTheReading) {
    // Line two repeats line one but is read under kSecondTag, so its prefix no longer matches;
    // reading stops there although line three is valid under kRecordTagSeed + 9.
    std::string first = "stream,pc01," + kPc01 + "secret,LOW";
    Write(first + "\r\n" + first + "\r\n" + "stream,pc02," + Tag(kRecordTagSeed + 9, "pc02").Str() + "x\r\n");
    CConnectionFile file;
    file.UseFile(Path(), 1);
    ConnectionRecord r;
    ASSERT_TRUE(file.ReadRecord(r.host, r.password, r.transport, r.quality));
    EXPECT_EQ(CString("pc01"), r.host);
    EXPECT_EQ(CString("secret"), r.password);
    EXPECT_EQ(1, r.transport);
    EXPECT_EQ(2, r.quality);
    EXPECT_FALSE(file.ReadRecord(r.host, r.password, r.transport, r.quality));
    // The rejected line leaves kHidden in the password and the tag advanced to line two's.
    EXPECT_EQ(CString(kHidden), r.password);
    EXPECT_EQ(kSecondTag, file.GetRecordTag());
}

TEST_F(ListFile, LinesEndWithLfAloneOrCrLfAndCtrlZEndsTheFile) {
    std::string one = "Stream,pc01," + kPc01 + "a";
    std::string two = "Datagram,pc02," + Tag(kSecondTag, "pc02").Str() + "b,HI";
    std::string three = "Stream,pc03," + Tag(kRecordTagSeed + 9, "pc03").Str() + "c";
    // Lines end in LF, CRLF and LF; all three records are read, and line two's HI quality comes
    // back as 0.
    Write(one + "\n" + two + "\r\n" + three + "\n");
    auto records = ReadAll();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(CString("b"), records[1].password);
    EXPECT_EQ(0, records[1].quality);

    // A Ctrl-Z byte after line two ends the file, so line three is never reached.
    Write(one + "\r\n" + two + "\r\n\x1A" + three + "\r\n");
    EXPECT_EQ(2u, ReadAll().size());
}

TEST_F(ListFile, LinesWithoutHostAreSkippedButCountForTheTag) {
    // The first two lines have no host yet still come back as records, and line three decodes
    // under kRecordTagSeed + 9, so every line advances the tag.
    Write("Stream\r\nStream,,x\r\nStream,pc03," + Tag(kRecordTagSeed + 9, "pc03").Str() + "c\r\n");
    auto records = ReadAll();
    ASSERT_EQ(3u, records.size());
    EXPECT_TRUE(records[0].host.IsEmpty());
    EXPECT_TRUE(records[1].host.IsEmpty());
    EXPECT_EQ(CString("c"), records[2].password);
}

TEST_F(ListFile, MissingOrEmptyFileGivesNothing) {
    Write("");
    EXPECT_TRUE(ReadAll().empty());
    CConnectionFile file;
    // The temporary name is a file, so a name below it as if it were a folder cannot exist.
    file.UseFile(Path() + "\\missing.nxl", 1);
    EXPECT_TRUE(ReadAll(file).empty());
    CConnectionFile writing;
    writing.UseFile(Path(), 0);
    EXPECT_TRUE(ReadAll(writing).empty()) << "write mode never reads";
}

TEST_F(ListFile, ScrambledSecretsOpenOnlyOnThePcTheyWereMadeFor) {
    CString key = ThisPcKey();
    ASSERT_FALSE(key.IsEmpty());
    ASSERT_NE(CString(kOtherKey), key);
    ConnectionRecord mine = {"pc01", "mine", 1, 0};
    ConnectionRecord theirs = {"pc02", "theirs", 1, 0};
    CString line1, line2;
    // Line one is scrambled with this PC's key, line two with the other key under line two's tag.
    ASSERT_TRUE(EncodeRecordLine(mine, kFirstTag, key, line1));
    ASSERT_TRUE(EncodeRecordLine(theirs, kSecondTag, kOtherKey, line2));
    Write(line1.Str() + "\r\n" + line2.Str() + "\r\n");
    auto records = ReadAll();
    // Only the first record comes back: the line that will not unscramble ends the reading.
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(CString("mine"), records[0].password);
}

TEST_F(ListFile, WrittenRecordsReadBack) {
    std::vector<ConnectionRecord> records = {
        {"pc01", "plain text", 1, 2}, {"表ソ", "", 0, 3}, {"10.0.0.9", "s3cret \"x\"", 0, 1}};
    CConnectionFile out;
    out.UseFile(Path(), 0);
    // FALSE writes the plain form and TRUE the scrambled form, so the file mixes both.
    EXPECT_TRUE(out.WriteRecord(records[0], FALSE));
    EXPECT_TRUE(out.WriteRecord(records[1], FALSE));
    EXPECT_TRUE(out.WriteRecord(records[2], TRUE));
    EXPECT_FALSE(out.WriteRecord({"", "pw", 1, 2}, FALSE));
    out.CloseFile();

    auto back = ReadAll();
    ASSERT_EQ(records.size(), back.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].host, back[i].host);
        EXPECT_EQ(records[i].password, back[i].password);
        EXPECT_EQ(records[i].transport, back[i].transport);
        EXPECT_EQ(records[i].quality, back[i].quality);
    }
}

int g_keyAsked = 0;
// Key source for this test: sets a fixed key, counts the call and returns 1 for success.
int CountedKey(CString& key) {
    ++g_keyAsked;
    key = "10P0P0P7";
    return 1;
}

TEST_F(ListFile, TheKeyIsAskedOncePerFileAndOnlyForScrambledForms) {
    AddressKeySource previous = SetAddressKeySource(CountedKey);
    std::vector<ConnectionRecord> records = {{"pc01", "a", 1, 0}, {"pc02", "b", 1, 1}, {"pc03", "c", 0, 2}};
    CConnectionFile out;
    out.UseFile(Path(), 0);
    for (const ConnectionRecord& r : records)
        EXPECT_TRUE(out.WriteRecord(r, TRUE));
    out.CloseFile();
    // Three scrambled writes to one file ask for the key once, and reading them back asks once
    // more.
    EXPECT_EQ(1, g_keyAsked);
    g_keyAsked = 0;
    auto back = ReadAll();
    EXPECT_EQ(records.size(), back.size());
    EXPECT_EQ(1, g_keyAsked);
    // Plain lines read without asking.
    CConnectionFile plain;
    // Write mode rewrites the file with plain lines only, so the read that follows asks for no
    // key.
    plain.UseFile(Path(), 0);
    for (const ConnectionRecord& r : records)
        EXPECT_TRUE(plain.WriteRecord(r, FALSE));
    plain.CloseFile();
    g_keyAsked = 0;
    EXPECT_EQ(records.size(), ReadAll().size());
    EXPECT_EQ(0, g_keyAsked);
    SetAddressKeySource(previous);
}

TEST(LocalAddressKey, IsTheDottedAddressWithP) {
    CString key = ThisPcKey();
    EXPECT_EQ(-1, key.Find('.'));
    // Starts at 1 because n separators make n + 1 parts; a four-part address has three P.
    int parts = 1;
    for (char ch : key.Str()) {
        if (ch == 'P')
            ++parts;
        else
            EXPECT_TRUE(ch >= '0' && ch <= '9') << key.GetString();
    }
    EXPECT_EQ(4, parts) << key.GetString();
}

TEST(SampleList, HoldsThreeRecordsInThePlainForm) {
    // Z: is the drive Wine maps to the host's root folder, so the forward-slash path becomes a
    // Windows path once its slashes are turned.
    CString path = CString("Z:") + NERIX_SAMPLE_LIST;
    path.Replace('/', '\\');
    CConnectionFile file;
    file.UseFile(path, 1);
    std::vector<ConnectionRecord> records;
    ConnectionRecord r;
    while (file.ReadRecord(r.host, r.password, r.transport, r.quality))
        records.push_back(r);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(CString("office-pc01"), records[0].host);
    EXPECT_EQ(CString("demo01"), records[0].password);
    EXPECT_EQ(0, records[1].transport);
    EXPECT_EQ(1, records[1].quality);
    EXPECT_EQ(CString(""), records[2].password);
    EXPECT_EQ(0, records[2].quality);
}
