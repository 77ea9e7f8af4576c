// List files of the list control (records/ListFile): reading with the reader's rules, saving
// that never loses the old file, and the round trip with the integrated tool's reader and
// writer (CConnectionFile), both ways.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/TextCodec.h"
#include "integrated/ConnectionFile.h"
#include "records/AddressKey.h"
#include "records/ListFile.h"

namespace {

ConnectionRecord Record(const char* host, const char* password, int transport, int quality) {
    ConnectionRecord r;
    r.host = host;
    r.password = password;
    r.transport = transport;
    r.quality = quality;
    return r;
}

void ExpectSame(const std::vector<ConnectionRecord>& expected, const std::vector<ConnectionRecord>& got) {
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].host, got[i].host);
        EXPECT_EQ(expected[i].password, got[i].password);
        EXPECT_EQ(expected[i].transport, got[i].transport);
        EXPECT_EQ(expected[i].quality, got[i].quality);
    }
}

// What the integrated tool reads from a file, record by record, as it does when opening a list.
std::vector<ConnectionRecord> ReadLikeTheIntegratedTool(const std::string& path) {
    std::vector<ConnectionRecord> out;
    CConnectionFile file;
    file.UseFile(path.c_str(), 1);
    ConnectionRecord r;
    while (file.ReadRecord(r.host, r.password, r.transport, r.quality))
        if (!r.host.IsEmpty())
            out.push_back(r);
    return out;
}

// A folder of its own, so that a left-over file would be seen.
class ListToolFile : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        m_dir = std::string(temp) + "nerix_listfile_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_dir.c_str(), nullptr);
        m_path = m_dir + "\\office.nxl";
    }
    void TearDown() override {
        SetListWriteSeam(nullptr);
        SetAddressKeySource(nullptr);
        for (const std::string& name : Files())
            DeleteFileA((m_dir + "\\" + name).c_str());
        RemoveDirectoryA(m_dir.c_str());
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((m_dir + "\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        return names;
    }

    std::string m_dir;
    std::string m_path;
};

// Texts the format can carry: a comma or a quote in the password needs the scrambled form
// (bytes 32-127), code page 932 text the plain form, which takes no comma.
const std::vector<ConnectionRecord>& MixedRecords() {
    static const std::vector<ConnectionRecord> records = {
        Record("pc01", "pass,word\"q\"", 1, 0),
        Record("表示ソ-PC", "パス\"ワード\"表", 0, 2),
        Record("say \"hi\" pc", "", 1, 3),
        Record("127.0.0.1::5901", "x", 1, 1),
    };
    return records;
}

TEST_F(ListToolFile, WhatTheListToolSavesTheIntegratedToolReads) {
    ASSERT_TRUE(CListFile::Write(m_path.c_str(), MixedRecords()));
    ExpectSame(MixedRecords(), ReadLikeTheIntegratedTool(m_path));
    std::string bytes = ReadWholeFile(m_path);
    // The password with the comma went scrambled: it stands nowhere in the file.
    EXPECT_EQ(std::string::npos, bytes.find("pass,word"));
    EXPECT_EQ(4, static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')));
    EXPECT_EQ(4, static_cast<int>(std::count(bytes.begin(), bytes.end(), '\r')));
    EXPECT_EQ((std::vector<std::string>{"office.nxl"}), Files()); // no temporary file left
}

TEST_F(ListToolFile, WhatTheIntegratedToolSavesTheListToolReads) {
    for (BOOL scrambled : {FALSE, TRUE}) {
        SCOPED_TRACE(scrambled);
        CConnectionFile file;
        file.UseFile(m_path.c_str(), 0);
        std::vector<ConnectionRecord> written;
        for (const ConnectionRecord& r : MixedRecords())
            if (file.WriteRecord(r, scrambled)) // what the chosen form cannot carry is left out
                written.push_back(r);
        file.CloseFile();
        ASSERT_GE(written.size(), 2u);
        std::vector<ConnectionRecord> read;
        ASSERT_TRUE(CListFile::Read(m_path.c_str(), read));
        ExpectSame(written, read);
    }
}

TEST_F(ListToolFile, ReadingStopsAtTheFirstRejectedLineAndSkipsLinesWithoutHost) {
    CString line1, line3, line4;
    uint32_t tag = NextRecordTag(kRecordTagSeed);
    ASSERT_TRUE(EncodeRecordLine(Record("pc01", "a", 1, 0), tag, "", line1));
    tag = NextRecordTag(NextRecordTag(tag));
    ASSERT_TRUE(EncodeRecordLine(Record("pc03", "c", 0, 3), tag, "", line3));
    // The fourth line carries the tag of another position: rejected, and so is all after it.
    ASSERT_TRUE(EncodeRecordLine(Record("pc04", "d", 1, 0), NextRecordTag(kRecordTagSeed), "", line4));
    CString line5;
    ASSERT_TRUE(EncodeRecordLine(Record("pc05", "e", 1, 0), NextRecordTag(NextRecordTag(tag)), "", line5));
    WriteWholeFile(m_path,
                   line1.Str() + "\r\nStream\r\n" + line3.Str() + "\n" + line4.Str() + "\r\n" + line5.Str() + "\r\n");
    std::vector<ConnectionRecord> read;
    ASSERT_TRUE(CListFile::Read(m_path.c_str(), read));
    ExpectSame({Record("pc01", "a", 1, 0), Record("pc03", "c", 0, 3)}, read);
    ExpectSame(read, ReadLikeTheIntegratedTool(m_path)); // the same rules

    EXPECT_FALSE(CListFile::Read((m_dir + "\\missing.nxl").c_str(), read));
    EXPECT_TRUE(read.empty());
}

int g_keyCalls = 0;
int KeyA(CString& key) {
    ++g_keyCalls;
    key = "10P1P2P3";
    return 1;
}
int KeyB(CString& key) {
    ++g_keyCalls;
    key = "10P9P9P9";
    return 1;
}
int NoKey(CString&) {
    ++g_keyCalls;
    return 0;
}

TEST_F(ListToolFile, TheAddressKeyIsAskedOnceAndOnlyForScrambledSecrets) {
    std::vector<ConnectionRecord> three = {Record("a", "1", 1, 0), Record("b", "2", 1, 0), Record("c", "3", 1, 0)};
    SetAddressKeySource(KeyA);
    g_keyCalls = 0;
    ASSERT_TRUE(CListFile::Write(m_path.c_str(), three));
    EXPECT_EQ(1, g_keyCalls);
    std::vector<ConnectionRecord> read;
    g_keyCalls = 0;
    ASSERT_TRUE(CListFile::Read(m_path.c_str(), read));
    EXPECT_EQ(1, g_keyCalls);
    ExpectSame(three, read);
    // On a PC with another address the scrambled lines are rejected at once.
    SetAddressKeySource(KeyB);
    ASSERT_TRUE(CListFile::Read(m_path.c_str(), read));
    EXPECT_TRUE(read.empty());
    // Without a key the lines are written plainly, and read without asking.
    SetAddressKeySource(NoKey);
    ASSERT_TRUE(CListFile::Write(m_path.c_str(), three));
    EXPECT_NE(std::string::npos, ReadWholeFile(m_path).find("c3\""));
    g_keyCalls = 0;
    ASSERT_TRUE(CListFile::Read(m_path.c_str(), read));
    EXPECT_EQ(0, g_keyCalls);
    ExpectSame(three, read);
}

int g_writes = 0;
int FailSecondWrite(HANDLE file, const void* data, DWORD size) {
    if (++g_writes == 2)
        return 0;
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

TEST_F(ListToolFile, AFailedSaveLeavesTheOldFileByteForByte) {
    const std::string old = "Stream,\"old\",\"tag\"\r\nsomething the user keeps\r\n\x1a tail";
    WriteWholeFile(m_path, old);
    SetListWriteSeam(FailSecondWrite);
    g_writes = 0;
    EXPECT_FALSE(CListFile::Write(m_path.c_str(), MixedRecords()));
    EXPECT_EQ(2, g_writes);
    EXPECT_EQ(old, ReadWholeFile(m_path));
    EXPECT_EQ((std::vector<std::string>{"office.nxl"}), Files());

    // A record the format cannot carry (a comma in the host) fails before anything is written.
    SetListWriteSeam(nullptr);
    EXPECT_FALSE(CListFile::Write(m_path.c_str(), {Record("pc01", "a", 1, 0), Record("a,b", "x", 1, 0)}));
    EXPECT_EQ(old, ReadWholeFile(m_path));
    EXPECT_EQ((std::vector<std::string>{"office.nxl"}), Files());
    // A folder that does not exist: nothing to replace, nothing made.
    EXPECT_FALSE(CListFile::Write((m_dir + "\\no\\such.nxl").c_str(), MixedRecords()));
    // The same save without the failure replaces the file.
    EXPECT_TRUE(CListFile::Write(m_path.c_str(), MixedRecords()));
    ExpectSame(MixedRecords(), ReadLikeTheIntegratedTool(m_path));
}

} // namespace
