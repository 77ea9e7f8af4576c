/*
 * Keeps Nerix.ocx loaded for the whole run through a gtest global environment, and gives the tests
 * a fixture that hosts the list tool's dialog modeless. Hooks exported by the loaded component
 * drive the list control: they fire its events, set its answers and reset it. The component is
 * reset when a fixture is built and again when it is torn down, so answers and journal entries
 * from one test do not reach the next. Calls() reads the shared component journal and keeps only
 * the lines that belong to this dialog's list control. Hooks fetched through Hook() report a
 * missing export as a test failure, while ResetComponent and Calls skip it silently.
 */
#include "ListToolTestSupport.h"

#include <gtest/gtest.h>

#include "ComponentJournal.h"
#include "framework/TextCodec.h"
#include "resources/listtool/resource.h"

namespace {

// Keeps Nerix.ocx loaded for the whole run, so that defaults can be set before a dialog creates
// its control, and registers nothing of its own (the component must be registered).
class ComponentEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring dir(path);
        // Keeps the trailing backslash, so "C:\bin\tests.exe" becomes "C:\bin\". If no backslash
        // is found, npos + 1 wraps to 0 and the name is loaded by the normal DLL search.
        dir.resize(dir.rfind(L'\\') + 1);
        // The result may be null when the file is absent. TearDown checks for that, and tests then
        // fail in Open or when a hook is fetched.
        m_module = LoadLibraryW((dir + L"Nerix.ocx").c_str());
    }
    void TearDown() override {
        if (m_module)
            FreeLibrary(m_module);
    }

private:
    HMODULE m_module = nullptr;
};

// Registering from a namespace-scope initialiser runs before main. gtest takes ownership of the
// environment and calls SetUp before the first test.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new ComponentEnvironment);

void ResetComponent() {
    // Each hook is looked up by name and skipped when absent, so a reset never adds a failure of
    // its own.
    if (auto reset = NerixHook<PFN_NerixHookReset>("NerixHookReset"))
        reset();
    // The control's own dialogs answer Cancel without showing.
    if (auto answer = NerixHook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog"))
        answer("*", nullptr);
}

} // namespace

void ReportMissingHook(const char* name) {
    ADD_FAILURE() << name << " is not available: is Nerix.ocx built?";
}

ListToolFixture::ListToolFixture() {
    // Resetting before the dialog exists keeps defaults and answers from an earlier test away from
    // the control this test creates.
    ResetComponent();
}

ListToolFixture::~ListToolFixture() {
    // The dialog is destroyed before the reset, so the reset does not run while the control is
    // still alive.
    Close();
    ResetComponent();
}

bool ListToolFixture::Open() {
    if (!m_dlg.Create(IDD_LISTTOOL_DIALOG, nullptr))
        return false;
    // Pumping lets the dialog finish creating its children. The control site is set only when the
    // OLE control could actually be hosted.
    PumpMessages();
    return m_dlg.m_list.m_pCtrlSite != nullptr;
}

void ListToolFixture::Close() {
    // The m_hWnd check lets Close run from the destructor after a test has already closed the
    // dialog.
    if (m_dlg.m_hWnd)
        m_dlg.DestroyWindow();
    // Delivers messages posted while the windows were being destroyed, before the next test
    // starts.
    PumpMessages();
}

std::vector<std::string> ListToolFixture::Calls() const {
    std::vector<std::string> calls;
    auto serial = NerixHook<PFN_NerixHookControlSerial>("NerixHookControlSerial");
    // Without the serial hook the result is empty and no failure is added; the test's own
    // expectations must catch that.
    if (!serial)
        return calls;
    // With serial 3 the prefix is "List#3 ", so the line "List#3 Connect(TRUE,-1,-1)" is kept as
    // "Connect(TRUE,-1,-1)". Lines that belong to other controls do not match and are dropped.
    std::string head = "List#" + std::to_string(serial(NERIX_KIND_LIST, m_dlg.m_list.m_hWnd)) + " ";
    for (const std::string& line : JournalCalls())
        if (line.compare(0, head.size(), head) == 0)
            calls.push_back(line.substr(head.size()));
    return calls;
}

std::vector<std::string> ListToolFixture::FirstCalls(size_t n) const {
    std::vector<std::string> calls = Calls();
    // Only shrinks: a shorter journal comes back whole.
    if (calls.size() > n)
        calls.resize(n);
    return calls;
}

void ListToolFixture::ClearJournal() {
    ::ClearJournal();
}

void ListToolFixture::Fire(long code, long parameter) {
    // Hook adds a failure when the export is missing, and then nothing is fired.
    if (auto fire = Hook<PFN_NerixHookFireStatus>("NerixHookFireStatus"))
        fire(NERIX_KIND_LIST, m_dlg.m_list.m_hWnd, code, parameter);
}

void ListToolFixture::FireDblClick() {
    if (auto fire = Hook<PFN_NerixHookFireDblClick>("NerixHookFireDblClick"))
        fire(NERIX_KIND_LIST, m_dlg.m_list.m_hWnd);
}

void ListToolFixture::SetResult(const char* operation, long value) {
    if (auto set = Hook<PFN_NerixHookSetResultInt>("NerixHookSetResultInt"))
        set(NERIX_KIND_LIST, m_dlg.m_list.m_hWnd, operation, value);
}

void ListToolFixture::SetResultText(const char* operation, const char* text) {
    if (auto set = Hook<PFN_NerixHookSetResultText>("NerixHookSetResultText"))
        set(NERIX_KIND_LIST, m_dlg.m_list.m_hWnd, operation, text);
}

void ListToolFixture::SetItemName(short row, short column, BOOL found, const char* name) {
    if (auto set = Hook<PFN_NerixHookSetItemName>("NerixHookSetItemName"))
        set(NERIX_KIND_LIST, m_dlg.m_list.m_hWnd, row, column, found, name);
}

void ListToolFixture::Command(UINT id) {
    // Sent synchronously, with notification code 0 and no control handle, the way a menu item or
    // accelerator sends it, so handlers run before this returns.
    m_dlg.SendMessage(WM_COMMAND, id, 0);
}

std::string ListToolFixture::Title() const {
    return WindowText(m_dlg.m_hWnd);
}

std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    // One extra element is allocated because GetWindowTextW writes a terminator. The resize then
    // drops it, and an empty caption gives an empty string.
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd, &w[0], n + 1);
    w.resize(static_cast<size_t>(n));
    return Narrow(w.c_str()).Str();
}
