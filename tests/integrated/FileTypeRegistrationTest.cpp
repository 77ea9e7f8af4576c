// Shell file types of the connection files under HKEY_CLASSES_ROOT. The tests write the real
// keys of the Wine prefix and remove what they wrote; Nerix.ocx must be registered there.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "NerixTestSupport.h"
#include "framework/StdIds.h"
#include "component/NerixIds.h"
#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "framework/TextCodec.h"
#include "integrated/FileTypeRegistration.h"
#include "sysutil/RegistryStore.h"

namespace {

// All three kinds; RemoveFileTypes and the per-kind tests walk this list.
const CFileTypeKind* const kKinds[] = {&kListFileKind, &kViewerFileKind, &kThirdFileKind};

int s_boxes = 0;
int s_answer = IDYES;
std::string s_boxText, s_boxCaption;
UINT s_boxType = 0;
// Starts non-null so a recorded null owner shows the hook really received one.
HWND s_boxOwner = reinterpret_cast<HWND>(1);

// Message-box hook: counts the call, records its arguments and returns the answer the test chose,
// so no real box appears.
int AnswerBox(HWND owner, const char* text, const char* caption, UINT type) {
    ++s_boxes;
    s_boxOwner = owner;
    s_boxText = text;
    s_boxCaption = caption;
    s_boxType = type;
    return s_answer;
}

// An empty name reads the key's default value; an absent value reads as <missing>, keeping absence
// apart from an empty string.
CString Read(const CString& key, const char* name = "") {
    CRegistryStore store("HKEY_CLASSES_ROOT");
    CString value;
    if (!store.ReadString(key, name, &value))
        return "<missing>";
    return value;
}

bool KeyExists(const CString& key) {
    return CRegistryStore("HKEY_CLASSES_ROOT").Exists(key, "") != 0;
}

CString Format(const char* format, const char* a, const char* b = "") {
    CString text;
    text.Format(format, a, b);
    return text;
}

// Removes a key when nothing is left in it.
void DeleteIfEmpty(const CString& key) {
    HKEY h = nullptr;
    // Opened only to count its contents; the key is deleted just when it has neither subkeys nor
    // values, so a class key still holding other entries is kept.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Widen(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return;
    DWORD subKeys = 0, values = 0;
    LONG rc = RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr);
    RegCloseKey(h);
    if (rc == ERROR_SUCCESS && subKeys == 0 && values == 0)
        RegDeleteKeyW(HKEY_CLASSES_ROOT, Widen(key).c_str());
}

CString ComponentPath() {
    wchar_t path[MAX_PATH] = {};
    // Full path of the loaded component; it names the icon file and the folder the program is
    // looked up in.
    GetModuleFileNameW(GetModuleHandleW(L"Nerix.ocx"), path, MAX_PATH);
    return Narrow(path);
}

// What the command of a kind must be: the program beside the component, else its bare name.
CString ExpectedCommand(const CFileTypeKind& kind) {
    CString dir = ComponentPath();
    // Keeps the trailing backslash: C:\x\Nerix.ocx gives C:\x\, and the program name is appended
    // to that.
    dir = dir.Left(dir.ReverseFind('\\') + 1);
    CString beside = dir + kind.program;
    bool exists = GetFileAttributesW(Widen(beside).c_str()) != INVALID_FILE_ATTRIBUTES;
    // Quoted program followed by %1, where the shell puts the opened file.
    return "\"" + (exists ? beside : CString(kind.program)) + "\" %1";
}

class FileTypes : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        ASSERT_TRUE(LoadComponentModule()) << "Nerix.ocx is not registered in this prefix";
        // Clears entries left by an earlier run so each test starts with no file types of these
        // kinds.
        RemoveFileTypes();
        s_boxes = 0;
        s_answer = IDYES;
        // Routes the question to AnswerBox so the test controls the answer.
        SetMessageBoxHook(AnswerBox);
    }
    void TearDown() override {
        // Unhooked before cleaning, so later suites get the ordinary message box again.
        SetMessageBoxHook(nullptr);
        RemoveFileTypes();
        CoUninitialize();
    }
};

} // namespace

void RemoveFileTypes() {
    CRegistryStore store("HKEY_CLASSES_ROOT");
    for (const CFileTypeKind* kind : kKinds) {
        store.DeleteTree(Format(".%s", kind->extension));
        store.DeleteTree(kind->progId);
        store.DeleteTree(Format("MIME\\Database\\Content Type\\%s", kind->mimeType));
        store.DeleteTree(Format("CLSID\\%s\\EnableFullPage", kind->classId));
        // Only the EnableFullPage subtree goes from the kind's class key; the class key itself is
        // removed just when that left it empty.
        DeleteIfEmpty(Format("CLSID\\%s", kind->classId));
    }
}

TEST_F(FileTypes, WritesEveryEntryOfEveryKindWithoutAskingWhenNotToldTo) {
    for (const CFileTypeKind* kind : kKinds) {
        SCOPED_TRACE(kind->extension);
        // FALSE means no question is asked; the checks cover description, icon, open command,
        // extension, content type and MIME entries.
        ASSERT_TRUE(RegisterFileType(*kind, FALSE));
        CString ext = Format(".%s", kind->extension);
        CString mime = Format("MIME\\Database\\Content Type\\%s", kind->mimeType);
        EXPECT_EQ(CString(kind->description), Read(kind->progId));
        CString icon;
        icon.Format("%s,%d", ComponentPath().GetString(), kind->iconIndex);
        EXPECT_EQ(icon, Read(Format("%s\\DefaultIcon", kind->progId)));
        EXPECT_EQ(ExpectedCommand(*kind), Read(Format("%s\\shell\\open\\command", kind->progId)));
        EXPECT_EQ(CString(kind->progId), Read(ext));
        EXPECT_EQ(CString(kind->mimeType), Read(ext, "Content Type"));
        EXPECT_EQ(CString(kind->classId), Read(mime, "CLSID"));
        EXPECT_EQ(ext, Read(mime, "Extension"));
        // The EnableFullPage entry is a key with an empty default value.
        EXPECT_EQ(CString(""), Read(Format("CLSID\\%s\\EnableFullPage\\.%s", kind->classId, kind->extension)));
    }
    // Literal checks on a description, a content type and a class ID, independent of the kind
    // table.
    EXPECT_EQ(CString("Nerix 接続情報リスト"), Read("NerixListFile"));
    EXPECT_EQ(CString("application/x-nerix-pallit"), Read(".nxp", "Content Type"));
    EXPECT_EQ(CString("{C0DDADC8-9E9F-4405-B5E6-44D56AA101DF}"),
              Read("MIME\\Database\\Content Type\\application/x-nerix-tobro", "CLSID"));
    EXPECT_EQ(0, s_boxes);
}

TEST_F(FileTypes, MatchingEntriesInAnotherLetterCaseCountAsRegistered) {
    CRegistryStore store("HKEY_CLASSES_ROOT");
    CString icon = ComponentPath() + ",5";
    CString command = ExpectedCommand(kListFileKind);
    store.WriteString(".nxl", "", "x");
    store.WriteString("NerixListFile", "", "untouched");
    // Icon in upper case, command in lower case: the test expects these taken as already
    // registered, so with asking allowed nothing is asked and neither the description nor the
    // extension's value is rewritten.
    store.WriteString("NerixListFile\\DefaultIcon", "", icon.MakeUpper());
    store.WriteString("NerixListFile\\shell\\open\\command", "", command.MakeLower());

    EXPECT_TRUE(RegisterFileType(kListFileKind, TRUE));
    EXPECT_EQ(0, s_boxes);
    EXPECT_EQ(CString("untouched"), Read("NerixListFile"));
    EXPECT_EQ(CString("x"), Read(".nxl"));
}

// The list kind's command points at another program; the question's answer decides.
struct AnswerCase {
    // Value the hook returns to the question.
    int answer;
    // Expected RegisterFileType result.
    BOOL result;
    // Whether the command and the content type are written back.
    bool rewritten;
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << "answer " << c.answer;
}

class FileTypeQuestion : public FileTypes, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(FileTypeQuestion, DecidesWhetherAnotherProgramsCommandIsRewritten) {
    const AnswerCase& c = GetParam();
    ASSERT_TRUE(RegisterFileType(kListFileKind, FALSE));
    CRegistryStore store("HKEY_CLASSES_ROOT");
    const char* other = "\"C:\\Other\\NerixList.exe\" %1";
    // Points the list kind's command at another program and removes the content type, so the test
    // sees whether the whole kind is written again.
    store.WriteString("NerixListFile\\shell\\open\\command", "", other);
    store.DeleteValue(".nxl", "Content Type");

    s_answer = c.answer;
    EXPECT_EQ(c.result, RegisterFileType(kListFileKind, TRUE));
    // Exactly one question, with this text, caption and buttons, and no owner window here.
    EXPECT_EQ(1, s_boxes);
    EXPECT_EQ("アプリケーションとファイルの関連付けを行いますか？", s_boxText);
    EXPECT_EQ("Nerix", s_boxCaption);
    EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION), s_boxType);
    EXPECT_EQ(nullptr, s_boxOwner);
    EXPECT_EQ(c.rewritten ? ExpectedCommand(kListFileKind) : CString(other),
              Read("NerixListFile\\shell\\open\\command"));
    EXPECT_EQ(c.rewritten ? CString("application/x-nerix-list") : CString("<missing>"), Read(".nxl", "Content Type"));
}

// No still returns TRUE but leaves the entries alone; Cancel and a box closed without an answer
// return FALSE.
INSTANTIATE_TEST_SUITE_P(Answers, FileTypeQuestion,
                         ::testing::Values(AnswerCase{IDYES, TRUE, true}, AnswerCase{IDNO, TRUE, false},
                                           AnswerCase{IDCANCEL, FALSE, false}, AnswerCase{0, FALSE, false}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             // 0: the box went without an answer (the program was ended under it).
                             return std::string(info.param.answer == IDYES  ? "Yes"
                                                : info.param.answer == IDNO ? "No"
                                                : info.param.answer == 0    ? "NoAnswer"
                                                                            : "Cancel");
                         });

// Cancel on a registry without the kind's keys must leave none of them behind.
TEST_F(FileTypes, CancelOnAFreshRegistryWritesNothing) {
    s_answer = IDCANCEL;
    EXPECT_FALSE(RegisterFileType(kListFileKind, TRUE));
    EXPECT_FALSE(KeyExists(".nxl"));
    EXPECT_FALSE(KeyExists("NerixListFile"));
    EXPECT_FALSE(KeyExists("MIME\\Database\\Content Type\\application/x-nerix-list"));
}

TEST_F(FileTypes, OtherKindsAreRewrittenSilently) {
    for (const CFileTypeKind* kind : {&kViewerFileKind, &kThirdFileKind}) {
        ASSERT_TRUE(RegisterFileType(*kind, FALSE));
        CString commandKey = Format("%s\\shell\\open\\command", kind->progId);
        // Another program in the command of these kinds is replaced with no question.
        CRegistryStore("HKEY_CLASSES_ROOT").WriteString(commandKey, "", "\"C:\\Elsewhere\\x.exe\" %1");
        EXPECT_TRUE(RegisterFileType(*kind, FALSE));
        EXPECT_EQ(ExpectedCommand(*kind), Read(commandKey));
    }
    EXPECT_EQ(0, s_boxes);
}

TEST_F(FileTypes, UnregisterRemovesTheExtensionAndTypeKeysOnly) {
    ASSERT_TRUE(RegisterFileType(kViewerFileKind, FALSE));
    // Unregistering by extension removes the .nxp key and the type key but keeps the MIME entry
    // and the EnableFullPage key.
    UnregisterFileType("nxp");
    EXPECT_FALSE(KeyExists(".nxp"));
    EXPECT_FALSE(KeyExists("NerixPallitFile"));
    EXPECT_TRUE(KeyExists("MIME\\Database\\Content Type\\application/x-nerix-pallit"));
    EXPECT_TRUE(KeyExists("CLSID\\" NERIX_CLSID_VIEWER_TEXT "\\EnableFullPage\\.nxp"));
    UnregisterFileType("nxp"); // nothing left: nothing happens
    EXPECT_FALSE(KeyExists(".nxp"));
}

// The program path rule, on folders of our own.
class ProgramPath : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // A folder name with double-byte characters, so the narrow conversion of non-ASCII paths
        // is exercised, plus the process ID so separate runs do not share it.
        m_dir = std::wstring(temp) + L"nx表ソ" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override {
        // The program file goes first because RemoveDirectoryW removes only empty folders.
        DeleteFileW((m_dir + L"\\NerixList.exe").c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    std::wstring m_dir;
};

TEST_F(ProgramPath, IsTheProgramBesideTheComponentOrItsBareName) {
    CString dir = Narrow(m_dir);
    CString component = dir + "\\Nerix.ocx";
    // With no program beside the component, the bare name is used.
    EXPECT_EQ(CString("NerixList.exe"), FileTypeProgramPath(component, "NerixList.exe"));
    EXPECT_EQ(CString("\"NerixList.exe\" %1"), FileTypeCommandText(FileTypeProgramPath(component, "NerixList.exe")));

    // An empty file is enough for the program to count as present.
    HANDLE h = CreateFileW((m_dir + L"\\NerixList.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    EXPECT_EQ(dir + "\\NerixList.exe", FileTypeProgramPath(component, "NerixList.exe"));
    EXPECT_EQ("\"" + dir + "\\NerixList.exe\" %1",
              FileTypeCommandText(FileTypeProgramPath(component, "NerixList.exe")));
    EXPECT_EQ(component + ",5", FileTypeIconText(component, 5));
}

TEST(ProgramPathOfLoadedModule, IsThatModulesFullName) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    CString full = Narrow(self);
    CString name = full.Mid(full.ReverseFind('\\') + 1);
    // The component path points elsewhere, yet naming the running test program yields that
    // program's own full path.
    EXPECT_EQ(full, FileTypeProgramPath("C:\\Elsewhere\\Nerix.ocx", name));
}

// Runs in a process of its own under ctest: the component has not been loaded yet.
TEST(FileTypesWithoutComponent, EveryKindFailsAndNothingIsWritten) {
    // Skipped where the component is already loaded, since it cannot be made absent in that
    // process.
    if (GetModuleHandleW(L"Nerix.ocx"))
        GTEST_SKIP() << "the component is already loaded in this process";
    RemoveFileTypes();
    for (const CFileTypeKind* kind : kKinds)
        EXPECT_FALSE(RegisterFileType(*kind, FALSE)) << kind->extension;
    EXPECT_FALSE(KeyExists(".nxl"));
}

TEST(FileTypesWithoutComponent, LoadingTheComponentThroughItsClassKeepsItLoaded) {
    if (GetModuleHandleW(L"Nerix.ocx"))
        GTEST_SKIP() << "the component is already loaded in this process";
    CoInitialize(nullptr);
    ASSERT_TRUE(LoadComponentModule());
    // Asks COM to unload libraries it no longer needs; the component must stay loaded through it.
    CoFreeUnusedLibraries();
    EXPECT_NE(nullptr, GetModuleHandleW(L"Nerix.ocx"));
    EXPECT_TRUE(RegisterFileType(kThirdFileKind, FALSE));
    RemoveFileTypes();
    CoUninitialize();
}

// The question asked by the Open command, answered by nobody: the program is ended while it is up.
namespace {

struct QuestionSeen {
    HWND box = nullptr;
    HWND owner = nullptr;
    // Starts TRUE so a recorded FALSE shows the main window was seen disabled.
    BOOL mainEnabled = TRUE;
};
QuestionSeen s_seen;
HWND s_mainWindow = nullptr;

BOOL CALLBACK FindQuestion(HWND hwnd, LPARAM) {
    // #32770 is the system dialog class a message box uses; the first visible one ends the search.
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(hwnd))
        return TRUE;
    s_seen.box = hwnd;
    return FALSE;
}

// Runs inside the question's message loop: looks at the box, then ends the program as the
// system does at the end of a session or from a task list.
LRESULT CALLBACK EndWhileAsking(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_APP)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    EnumThreadWindows(GetCurrentThreadId(), FindQuestion, 0);
    if (s_seen.box) {
        s_seen.owner = GetWindow(s_seen.box, GW_OWNER);
        s_seen.mainEnabled = IsWindowEnabled(s_mainWindow);
    }
    // WM_CLOSE reaches the main window while the question is still up.
    SendMessageW(s_mainWindow, WM_CLOSE, 0, 0);
    return 0;
}

} // namespace

TEST(FileTypeQuestionBox, IsOwnedByTheMainWindowAndEndingTheProgramWritesNothing) {
    CoInitialize(nullptr);
    // Settings are cleared before and after so the application starts and ends in a known state.
    DeleteNerixSettings();
    {
        CNerixAppFixture nerix;
        ASSERT_TRUE(nerix.Start());
        ASSERT_TRUE(LoadComponentModule());
        // With no file types registered, the test expects the Open command to ask its question.
        RemoveFileTypes();
        s_mainWindow = nerix.Main()->m_hWnd;
        s_seen = QuestionSeen();

        WNDCLASSW wc = {};
        wc.lpfnWndProc = EndWhileAsking;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"NerixEndWhileAsking";
        RegisterClassW(&wc);
        HWND helper =
            CreateWindowW(L"NerixEndWhileAsking", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, helper);
        // Posted, not sent, so it waits in the queue until the question's message loop dispatches
        // it.
        PostMessageW(helper, WM_APP, 0, 0);
        // Runs the Open command; the posted WM_APP is handled inside it.
        nerix.m_app.OnCmdMsg(ID_FILE_OPEN, CN_COMMAND, nullptr);
        DestroyWindow(helper);
        UnregisterClassW(L"NerixEndWhileAsking", wc.hInstance);

        ASSERT_NE(nullptr, s_seen.box) << "no question was asked";
        EXPECT_EQ(s_mainWindow, s_seen.owner);
        // The main window was disabled while the box was up, and is destroyed afterwards.
        EXPECT_FALSE(s_seen.mainEnabled);
        EXPECT_FALSE(IsWindow(s_mainWindow));
        // Ending the program with the question open writes none of the list kind's keys.
        EXPECT_FALSE(KeyExists(".nxl"));
        EXPECT_FALSE(KeyExists("NerixListFile"));
        EXPECT_FALSE(KeyExists("MIME\\Database\\Content Type\\application/x-nerix-list"));
        RemoveFileTypes();
    }
    DeleteNerixSettings();
    CoUninitialize();
}
