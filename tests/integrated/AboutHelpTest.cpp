// The about box and help of the integrated tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/TextCodec.h"
#include "integrated/AboutDlg.h"
#include "integrated/NerixApp.h"
#include "resources/integrated/resource.h"
#include "sysutil/Help.h"

namespace {

struct HelpCall {
    HWND owner;
    std::string path;
    UINT command;
    ULONG_PTR data;
};
// Calls in order; the Help fixture's SetUp empties it before each of its tests.
std::vector<HelpCall> s_helpCalls;

// Stands in for WinHelp: records the call and reports success, so no help window appears.
BOOL RecordHelp(HWND owner, const char* path, UINT command, ULONG_PTR data) {
    s_helpCalls.push_back({owner, path, command, data});
    return TRUE;
}

// The folder of the test program, as the platform names it.
std::string ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string text = Narrow(path).Str();
    // Cut at the last backslash, so the folder has no trailing separator; the paths below append
    // one themselves.
    return text.substr(0, text.rfind('\\'));
}

// WinHelp is asked only for a help file that is there: one beside the test program.
class Help : public ::testing::Test {
protected:
    void SetUp() override {
        s_helpCalls.clear();
        m_previous = SetWinHelpFunction(RecordHelp);
        m_helpFile = ProgramFolder() + "\\NerixHlp.hlp";
        // An empty help file is created, or truncated, and its handle closed at once, so the help
        // code finds a file beside the program.
        CloseHandle(CreateFileA(m_helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    void TearDown() override {
        // Restores the function saved in SetUp before the file is removed.
        SetWinHelpFunction(m_previous);
        DeleteFileA(m_helpFile.c_str());
    }
    WinHelpFunction m_previous = nullptr;
    std::string m_helpFile;
};

// Shows the about box, reads it as soon as it is initialised, and closes it.
class CProbeAboutDlg : public CAboutDlg {
public:
    // Reads the controls after the base class has filled them, then posts IDOK so that DoModal
    // returns IDOK once its message loop runs.
    BOOL OnInitDialog() override {
        BOOL result = CAboutDlg::OnInitDialog();
        wchar_t text[256] = {};
        GetWindowTextW(GetDlgItem(IDC_MODULE_VERSION), text, 256);
        m_version = Narrow(text).Str();
        m_title = GetWindowText().Str();
        // 186 x 40 dialog units are converted to pixels with the dialog's own font, so the client
        // size can be compared in the same units.
        RECT client = {}, units = {0, 0, 186, 40};
        GetClientRect(&client);
        MapDialogRect(m_hWnd, &units);
        m_sizeMatches = client.right == units.right && client.bottom == units.bottom;
        m_hasOk = GetDlgItem(IDOK) != nullptr;
        PostMessage(WM_COMMAND, IDOK);
        return result;
    }
    std::string m_version, m_title;
    bool m_sizeMatches = false, m_hasOk = false;
};

} // namespace

TEST(HelpTopic, ComesFromTheLowWordOfTheDataWord) {
    struct Case {
        DWORD_PTR data;
        UINT topic;
    };
    const Case cases[] = {
        {0x18006, 91},      // Connect, through the command-help base 0x10000
        {0x1E141, 73},      // Exit
        {0x20000 + 129, 4}, // the document window
        {0x18003, 91},      {0x18007, 91}, {0x18002, 73}, {0x18008, 73}, {0x18084, 91}, // remote power-on
        {0x1E100, 91},      {0x1E102, 91}, {0x1E103, 73}, {0x1E110, 91}, {0x1E11F, 91}, {0x1E120, 73},
        {0x1E130, 93},      {0x1E133, 93}, {0x1E134, 73}, {0x1E140, 94}, {0x1E143, 94}, {0x1E142, 73},
        {0x1E800, 92},      {0x1E801, 92}, {0x1E802, 73}, {0, 73},
    };
    // On failure the data word is printed in hex beside the expected topic.
    for (const Case& c : cases)
        EXPECT_EQ(c.topic, NerixHelpTopic(c.data)) << std::hex << c.data;
}

// Four requests must reach the recorder: HELP_QUIT is expected to pass nothing on, and HELP_FINDER
// arrives with data 0 rather than its word.
TEST_F(Help, TheHelpEntryPointOpensTheTopicInTheFileBesideTheProgram) {
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    SetCurrentDirectoryW(temp); // the current folder plays no part

    CNerixApp app;
    app.WinHelp(0x18006, HELP_CONTEXT);
    app.WinHelp(0x1E141, HELP_CONTEXT);
    app.WinHelp(0x20000 + 129, HELP_CONTEXT);
    app.WinHelp(0x1234, HELP_FINDER);
    app.WinHelp(0x18006, HELP_QUIT); // nothing
    SetCurrentDirectoryW(previous);

    std::string path = ProgramFolder() + "\\NerixHlp.hlp";
    ASSERT_EQ(4u, s_helpCalls.size());
    const UINT commands[] = {HELP_CONTEXT, HELP_CONTEXT, HELP_CONTEXT, HELP_FINDER};
    const ULONG_PTR data[] = {91, 73, 4, 0};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nullptr, s_helpCalls[i].owner);
        EXPECT_EQ(path, s_helpCalls[i].path);
        EXPECT_EQ(commands[i], s_helpCalls[i].command);
        EXPECT_EQ(data[i], s_helpCalls[i].data);
    }
}

TEST_F(Help, ShowHelpTakesTheGivenFileNameInTheProgramFolder) {
    // A made-up handle: the recorder only stores it, so it is never used as a window.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    const std::string other = ProgramFolder() + "\\Other.hlp";
    // Other.hlp must exist too, since only help files that are present are passed on.
    CloseHandle(CreateFileA(other.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ShowHelp(owner, "Other.hlp", HELP_CONTEXT, 5);
    // A null file name falls back to NerixHlp.hlp in the program folder, as checked below.
    ShowHelp(nullptr, nullptr, HELP_FINDER, 0);
    DeleteFileA(other.c_str());
    ASSERT_EQ(2u, s_helpCalls.size());
    EXPECT_EQ(owner, s_helpCalls[0].owner);
    EXPECT_EQ(ProgramFolder() + "\\Other.hlp", s_helpCalls[0].path);
    EXPECT_EQ(ProgramFolder() + "\\NerixHlp.hlp", s_helpCalls[1].path);

    // Starts non-empty so the check shows that GetModuleDirectory replaces the text rather than
    // adding to it.
    CString dir = "not emptied";
    ASSERT_TRUE(GetModuleDirectory(dir));
    EXPECT_EQ(ProgramFolder(), dir.Str());
}

TEST(AboutBox, ShowsTheProgramsFileVersionNumbers) {
    CProbeAboutDlg dlg;
    // IDOK comes from the message posted by the probe's OnInitDialog.
    EXPECT_EQ(IDOK, dlg.DoModal());
    // The test program carries the integrated tool's version resource (FileVersion 7.0.1.0).
    EXPECT_EQ("Module version: 7.0.1.0", dlg.m_version);
    EXPECT_EQ("Nerix ﾊﾞｰｼﾞｮﾝ情報", dlg.m_title);
    // The client area must match the 186 x 40 dialog units mapped in OnInitDialog.
    EXPECT_TRUE(dlg.m_sizeMatches);
    EXPECT_TRUE(dlg.m_hasOk);
}
