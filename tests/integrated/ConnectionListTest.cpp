// Opening connection lists: the file object's dialogs and registration roll-back, and the
// application's one document per record. Needs Nerix.ocx registered in the prefix.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "NerixTestSupport.h"
#include "component/NerixHooks.h"
#include "framework/DocManager.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/View.h"
#include "framework/TextCodec.h"
#include "integrated/ConnectionFile.h"
#include "integrated/FileTypeRegistration.h"
#include "resources/integrated/resource.h"
#include "sysutil/RegistryStore.h"

namespace {

// Stands in for message boxes: counts each question and gives the answer held in s_boxAnswer,
// which SetUp resets to IDYES.
int s_boxes = 0;
int s_boxAnswer = IDYES;
int AnswerBox(HWND, const char*, const char*, UINT) {
    ++s_boxes;
    return s_boxAnswer;
}

// Every file dialog request, in order; s_dialogTexts keeps only the strings of the latest one.
std::vector<CFileDialogRequest> s_dialogs;
std::vector<std::string> s_dialogTexts; // title, filter, default extension, file name
CString s_dialogAnswer;                 // empty: Cancel
int AnswerDialog(const CFileDialogRequest& request, CString& path) {
    s_dialogs.push_back(request);
    // Null strings are stored as "<null>" so the expectations can tell a missing default extension
    // or file name from an empty one.
    s_dialogTexts = {request.title ? request.title : "<null>", request.filter ? request.filter : "<null>",
                     request.defaultExt ? request.defaultExt : "<null>",
                     request.fileName ? request.fileName : "<null>"};
    // An empty answer acts as Cancel: 0 is returned and path is left unchanged.
    if (s_dialogAnswer.IsEmpty())
        return 0;
    path = s_dialogAnswer;
    return 1;
}

// A list file in a folder of its own whose name holds a double-byte character with a 0x5C
// trail byte.
class ListFolder {
public:
    ListFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps apart the folders of test processes run side by side.
        m_dir = std::wstring(temp) + L"一覧表" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    // Files are deleted first, because RemoveDirectoryW fails on a folder that still holds any.
    ~ListFolder() {
        for (const std::wstring& f : m_files)
            DeleteFileW(f.c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    // Writes the lines (CR LF) into name; returns the path as code page 932 text.
    CString Write(const wchar_t* name, const std::vector<std::string>& lines) {
        std::wstring path = m_dir + L"\\" + name;
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        // Remembered so the destructor deletes it.
        m_files.push_back(path);
        return Narrow(path);
    }

private:
    std::wstring m_dir;
    std::vector<std::wstring> m_files;
};

// The i-th line (from 0) of a list, plain form.
std::string Line(int i, const char* host, const char* password, const char* quality = "LOW") {
    // Every line's record uses transport 1 and quality 3; only host, password and the appended
    // quality word differ.
    ConnectionRecord record = {host, password, 1, 3};
    CString line;
    EncodeRecordLine(record, kRecordTagSeed + 3u * static_cast<uint32_t>(i + 1), "", line);
    return line.Str() + "," + quality;
}

std::vector<std::string> ThreeRecords() {
    // Quality words LOW, HI and MID; the expectations below show them reaching the control as 2, 0
    // and 1.
    return {Line(0, "pc01", "pw1"), Line(1, "pc02", "pw2", "HI"), Line(2, "pc03", "pw3", "MID")};
}

// The OpenConnection calls of the journal, in order.
std::vector<std::string> OpenConnections() {
    std::vector<std::string> lines;
    // Keeps only journal lines containing an OpenConnection call and drops every other call.
    for (const std::string& line : JournalCalls())
        if (line.find(" OpenConnection(") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// What the viewer control of the document's view receives for a record.
std::string Expected(CDocument* doc, const char* host, const char* password, int quality) {
    // A null document or view gives a null control, which is still passed to ViewerPrefix.
    CView* view = doc ? doc->GetFirstView() : nullptr;
    HWND control = view ? GetDlgItem(view->m_hWnd, IDC_VIEWER) : nullptr;
    // For example, host pc01, password pw1 and quality 2 give the prefix followed by
    // OpenConnection("pc01","pw1","2",TRUE).
    return ViewerPrefix(control) + " OpenConnection(\"" + host + "\",\"" + password + "\",\"" +
           std::to_string(quality) + "\",TRUE)";
}

CDocument* DocumentTitled(CNerixAppFixture& nerix, const char* title) {
    // Only the first template's documents are searched; null is returned when no title matches.
    for (CDocument* doc : nerix.m_app.m_pDocManager->GetFirstTemplate()->GetDocuments())
        if (doc->GetTitle() == title)
            return doc;
    return nullptr;
}

void ResetComponentHooks() {
    // Calls the component's reset only when the export is found, so an unloaded component is not
    // an error here.
    if (auto reset = NerixHook<PFN_NerixHookReset>("NerixHookReset"))
        reset();
}

class ConnectionList : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings and file type registrations are cleared first, so each test starts unregistered
        // and the first Open command asks its question.
        DeleteNerixSettings();
        RemoveFileTypes();
        s_boxes = 0;
        s_boxAnswer = IDYES;
        s_dialogs.clear();
        s_dialogAnswer.Empty();
        SetMessageBoxHook(AnswerBox);
        SetFileDialogHook(AnswerDialog);
    }
    void TearDown() override {
        // Component hooks are reset before the box and dialog hooks are removed and the
        // registrations undone.
        ResetComponentHooks();
        SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
        SetFileTypeRegistrar(nullptr);
        RemoveFileTypes();
        DeleteNerixSettings();
    }
    // Starts the tool with its first untitled connection and clears the journal.
    void Start(CNerixAppFixture& nerix) {
        ASSERT_TRUE(nerix.Start());
        // Fails with a message when the component is not loaded into the process after start-up.
        ASSERT_TRUE(GetModuleHandleW(L"Nerix.ocx")) << "Nerix.ocx is not registered in this prefix";
        ResetComponentHooks();
    }
    ListFolder m_folder;
};

} // namespace

TEST_F(ConnectionList, ThreeRecordsOpenThreeWindowsEachWithItsRecord) {
    CString path = m_folder.Write(L"office.nxl", ThreeRecords());
    CNerixAppFixture nerix;
    Start(nerix);
    // The list's own document takes the first record, Pallit1 from start-up stays, and records two
    // and three get Pallit2 and Pallit3.
    CDocument* first = nerix.m_app.OpenDocumentFile(path);
    PumpMessages();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(CString("office.nxl"), first->GetTitle());
    EXPECT_EQ((std::set<std::string>{"Pallit1", "office.nxl", "Pallit2", "Pallit3"}), nerix.ChildTitles());
    EXPECT_TRUE(s_dialogs.empty());
    EXPECT_EQ(0, s_boxes) << "never asks without the prompt";

    auto opened = OpenConnections();
    ASSERT_EQ(3u, opened.size());
    // LOW reaches the control as 2, HI as 0 and MID as 1.
    EXPECT_EQ(Expected(first, "pc01", "pw1", 2), opened[0]);
    EXPECT_EQ(Expected(DocumentTitled(nerix, "Pallit2"), "pc02", "pw2", 0), opened[1]);
    EXPECT_EQ(Expected(DocumentTitled(nerix, "Pallit3"), "pc03", "pw3", 1), opened[2]);
    // Opening registered the file kinds.
    EXPECT_TRUE(CRegistryStore("HKEY_CLASSES_ROOT").Exists(".nxl", ""));
}

TEST_F(ConnectionList, OpeningTheSameListAgainReusesItsDocumentForTheFirstRecord) {
    CString path = m_folder.Write(L"office.nxl", ThreeRecords());
    CNerixAppFixture nerix;
    Start(nerix);
    CDocument* first = nerix.m_app.OpenConnectionList(path, FALSE);
    ASSERT_NE(nullptr, first);
    // The same path again returns the first document, which receives the first record again, while
    // records two and three open new windows Pallit4 and Pallit5.
    CDocument* again = nerix.m_app.OpenConnectionList(path, FALSE);
    PumpMessages();
    EXPECT_EQ(first, again);
    EXPECT_EQ((std::set<std::string>{"Pallit1", "office.nxl", "Pallit2", "Pallit3", "Pallit4", "Pallit5"}),
              nerix.ChildTitles());
    auto opened = OpenConnections();
    ASSERT_EQ(6u, opened.size());
    EXPECT_EQ(opened[0], opened[3]) << "the same control received the first record again";
}

TEST_F(ConnectionList, ARefusedFirstRecordLeavesTheListsDocumentToTheSecond) {
    CString path = m_folder.Write(L"office.nxl", ThreeRecords());
    CNerixAppFixture nerix;
    Start(nerix);
    // The component refuses host pc01; its OpenConnection call is still journaled, as opened[0]
    // shows.
    NerixHook<PFN_NerixHookRefuseHost>("NerixHookRefuseHost")("pc01");
    CDocument* first = nerix.m_app.OpenConnectionList(path, FALSE);
    PumpMessages();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(CString("office.nxl"), first->GetTitle());
    // The list document goes to pc02 and pc03 gets Pallit2, one window fewer than with three
    // accepted records.
    EXPECT_EQ((std::set<std::string>{"Pallit1", "office.nxl", "Pallit2"}), nerix.ChildTitles());
    auto opened = OpenConnections();
    ASSERT_EQ(3u, opened.size());
    EXPECT_NE(std::string::npos, opened[0].find("\"pc01\""));
    EXPECT_EQ(Expected(first, "pc02", "pw2", 0), opened[1]);
}

TEST_F(ConnectionList, NothingOpensForAnUnknownFirstTransportWordOrAMissingFile) {
    std::vector<std::string> lines = ThreeRecords();
    // Overwrites the first six characters of the first line, the field the test name calls the
    // transport word.
    lines[0].replace(0, 6, "Stroom");
    CString path = m_folder.Write(L"bad.nxl", lines);
    CNerixAppFixture nerix;
    Start(nerix);
    EXPECT_EQ(nullptr, nerix.m_app.OpenConnectionList(path, FALSE));
    // A path that does not exist also yields null, and neither attempt opens a window or a
    // connection.
    EXPECT_EQ(nullptr, nerix.m_app.OpenConnectionList(path + ".missing", FALSE));
    PumpMessages();
    EXPECT_EQ((std::set<std::string>{"Pallit1"}), nerix.ChildTitles());
    EXPECT_TRUE(OpenConnections().empty());
}

TEST_F(ConnectionList, AStartWithAListFileOpensIt) {
    CString path = m_folder.Write(L"office.nxl", ThreeRecords());
    CNerixAppFixture nerix;
    // With the quoted list path on the command line there is no separate untitled window: the
    // three are office.nxl, Pallit1 and Pallit2.
    ASSERT_TRUE(nerix.Start("\"" + path + "\""));
    EXPECT_EQ((std::set<std::string>{"office.nxl", "Pallit1", "Pallit2"}), nerix.ChildTitles());
    EXPECT_TRUE(IsWindowVisible(nerix.Main()->m_hWnd));
    EXPECT_EQ(0, s_boxes);
}

TEST_F(ConnectionList, TheOpenCommandAsksOnceThenShowsTheOpenDialog) {
    CString path = m_folder.Write(L"office.nxl", {Line(0, "pc01", "pw1")});
    CNerixAppFixture nerix;
    Start(nerix);
    // The dialog hook answers with the written list, so the open dialog returns its path.
    s_dialogAnswer = path;
    nerix.Main()->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    PumpMessages();
    // One question comes before the dialog, because the file kinds are not registered yet.
    EXPECT_EQ(1, s_boxes);
    ASSERT_EQ(1u, s_dialogs.size());
    EXPECT_TRUE(s_dialogs[0].open);
    EXPECT_EQ((std::vector<std::string>{"接続情報 [読込]",
                                        "Nerix Files (*.nxl;*.nxp;*.nxe)|*.nxl;*.nxp;*.nxe|All Files (*.*)|*.*||",
                                        "<null>", "<null>"}),
              s_dialogTexts);
    // No OFN_OVERWRITEPROMPT when opening, unlike the save dialog's flags.
    EXPECT_EQ(static_cast<DWORD>(OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING), s_dialogs[0].flags);
    EXPECT_EQ((std::set<std::string>{"Pallit1", "office.nxl"}), nerix.ChildTitles());

    // Registered now: the next Open asks nothing; a cancelled dialog opens nothing.
    s_dialogAnswer.Empty();
    // With the kinds registered, no question comes; the dialog is cancelled and no window is
    // added.
    nerix.Main()->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    PumpMessages();
    EXPECT_EQ(1, s_boxes);
    EXPECT_EQ(2u, s_dialogs.size());
    EXPECT_EQ(2u, nerix.ChildTitles().size());
}

// --- The file object on its own ---------------------------------------------------------------

class ConnectionFileOpen : public ConnectionList {
protected:
    void SetUp() override {
        ConnectionList::SetUp();
        // COM starts after the base SetUp and stops after the base TearDown, so the hook resets in
        // that TearDown still run with COM up.
        CoInitialize(nullptr);
    }
    void TearDown() override {
        ConnectionList::TearDown();
        CoUninitialize();
    }
};

TEST_F(ConnectionFileOpen, TheSaveDialogProposesUntitleNxl) {
    CConnectionFile file;
    s_dialogAnswer = "C:\\lists\\saved.nxl";
    // With mode 0 and TRUE, the given name is ignored and the save dialog's answer becomes the
    // path.
    ASSERT_TRUE(file.OpenFile("ignored.nxl", 0, TRUE));
    EXPECT_EQ(CString("C:\\lists\\saved.nxl"), file.GetPath());
    EXPECT_EQ(0, file.IsReadMode());
    ASSERT_EQ(1u, s_dialogs.size());
    EXPECT_FALSE(s_dialogs[0].open);
    EXPECT_EQ((std::vector<std::string>{"接続情報 [保存]",
                                        "Nerix Files (*.nxl;*.nxp;*.nxe)|*.nxl;*.nxp;*.nxe|All Files (*.*)|*.*||",
                                        "nxl", "Untitle.nxl"}),
              s_dialogTexts);
    EXPECT_EQ(static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING),
              s_dialogs[0].flags);

    s_dialogAnswer.Empty();
    // A cancelled dialog returns false and leaves the path empty, not the one from the previous
    // open.
    EXPECT_FALSE(file.OpenFile("", 1, TRUE)) << "dialog cancelled";
    EXPECT_TRUE(file.GetPath().IsEmpty());
}

TEST_F(ConnectionFileOpen, CancellingTheQuestionStopsBeforeAnyDialog) {
    CConnectionFile file;
    s_boxAnswer = IDCANCEL;
    s_dialogAnswer = "C:\\x.nxl";
    // IDCANCEL to the question ends OpenFile before any dialog, and no kind is registered.
    EXPECT_FALSE(file.OpenFile("", 1, TRUE));
    EXPECT_TRUE(s_dialogs.empty());
    EXPECT_FALSE(CRegistryStore("HKEY_CLASSES_ROOT").Exists(".nxl", ""));
}

TEST_F(ConnectionFileOpen, WriteModeWritesTheCollectedLinesOnClose) {
    // The file starts with a line "old"; after CloseFile the reader's first record is pc01 and
    // there is no second.
    CString path = m_folder.Write(L"out.nxl", {"old"});
    CConnectionFile file;
    ASSERT_TRUE(file.OpenFile(path, 0, FALSE));
    ASSERT_TRUE(file.WriteRecord({"pc01", "pw", 1, 2}, FALSE));
    // The collected lines are written here, on close.
    file.CloseFile();
    CConnectionFile reader;
    ASSERT_TRUE(reader.OpenFile(path, 1, FALSE));
    CString host, password;
    int transport = 0, quality = 0;
    ASSERT_TRUE(reader.ReadRecord(host, password, transport, quality));
    EXPECT_EQ(CString("pc01"), host);
    EXPECT_FALSE(reader.ReadRecord(host, password, transport, quality));
}

// The registration fails at one kind; earlier kinds are removed again.
int s_failingKind = -1;
BOOL FailAt(const CFileTypeKind& kind, BOOL ask) {
    const CFileTypeKind* kinds[] = {&kListFileKind, &kViewerFileKind, &kThirdFileKind};
    if (s_failingKind >= 0 && kinds[s_failingKind] == &kind)
        return FALSE;
    return RegisterFileType(kind, ask);
}

TEST_F(ConnectionFileOpen, AFailingKindRollsBackTheKindsBeforeIt) {
    CRegistryStore store("HKEY_CLASSES_ROOT");
    SetFileTypeRegistrar(FailAt);
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        // Each round starts with no kinds registered, so whatever remains afterwards came from
        // that round.
        RemoveFileTypes();
        s_failingKind = failing;
        CConnectionFile file;
        // Whichever kind fails, OpenFile returns false and no key of any kind remains, including
        // kinds registered before the failing one.
        EXPECT_FALSE(file.OpenFile("C:\\x.nxl", 1, FALSE));
        EXPECT_FALSE(store.Exists(".nxl", ""));
        EXPECT_FALSE(store.Exists("NerixListFile", ""));
        EXPECT_FALSE(store.Exists(".nxp", ""));
        EXPECT_FALSE(store.Exists(".nxe", ""));
    }
    // -1 matches no kind, so all three register and OpenFile succeeds.
    s_failingKind = -1;
    CConnectionFile file;
    EXPECT_TRUE(file.OpenFile("C:\\x.nxl", 1, FALSE));
    EXPECT_TRUE(store.Exists(".nxe", ""));
}

// Runs in a process of its own under ctest: no control has loaded the component yet.
TEST_F(ConnectionFileOpen, OpeningLoadsTheComponentItself) {
    // Skipped where an earlier test in the same process already loaded the component, since the
    // check would then prove nothing.
    if (GetModuleHandleW(L"Nerix.ocx"))
        GTEST_SKIP() << "the component is already loaded in this process";
    CString path = m_folder.Write(L"office.nxl", ThreeRecords());
    CConnectionFile file;
    ASSERT_TRUE(file.OpenFile(path, 1, FALSE));
    // Opening the list in read mode is what loaded the component here.
    EXPECT_NE(nullptr, GetModuleHandleW(L"Nerix.ocx"));
    EXPECT_EQ(path, file.GetPath());
}
