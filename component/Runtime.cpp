/*
 * Holds the module-wide state behind the controls and the exported test hooks: the module lock
 * count, the list of live controls, per-kind serial counters and default overrides, refused hosts,
 * canned dialog answers, simulation and protocol settings, and an in-memory journal. Controls
 * register themselves, and the hooks find them by kind and window to inject results, fire events
 * or read their screens. Settings made through the hooks are read back by functions such as
 * SimulateConnections, AnswerDialog and HandshakeTimeout. Only the journal is guarded by a mutex;
 * the rest is plain global data.
 */
#include "component/Runtime.h"

#include <mutex>

#include "component/Control.h"
#include "component/NerixHooks.h"
#include "framework/TextCodec.h"

namespace nxocx {

HINSTANCE g_instance = nullptr;

namespace {

// Changed with interlocked operations; ModuleLocks reads it.
LONG g_locks = 0;
std::vector<CControlBase*> g_controls;
// Indexed through KindIndex, which passes viewer and list kinds through and maps any other kind to
// 0.
int g_serials[3] = {};
std::map<std::string, COverride> g_defaults[3];
std::vector<std::wstring> g_refusedHosts;
// A null answer given to NerixHookAnswerDialog is stored as cancel with empty text.
std::map<std::string, std::pair<bool, std::wstring>> g_dialogAnswers; // dialog -> (cancel, answer)
bool g_simulate = false;
// -1 means no forced encoding.
LONG g_forcedEncoding = -1;
LONG g_handshakeTimeout = 0;

// Function-local statics are built on first use.
std::mutex& JournalLock() {
    static std::mutex lock;
    return lock;
}
std::string& JournalText() {
    static std::string text;
    return text;
}

bool KindMatches(int wanted, int kind) {
    return wanted == NERIX_KIND_ANY || wanted == kind;
}

int KindIndex(int kind) {
    return kind == NERIX_KIND_VIEWER || kind == NERIX_KIND_LIST ? kind : 0;
}

// Returns empty when the variable is unset, empty or too long; in that last case the returned
// length is the needed size, at least the buffer's.
std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2];
    DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer, length) : std::wstring();
}

// Opens, appends one line and closes on each call, with sharing that lets others keep the file
// open; failures are ignored.
void AppendToFile(const std::wstring& path, const std::string& line) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

void LockModule() {
    InterlockedIncrement(&g_locks);
}
void UnlockModule() {
    InterlockedDecrement(&g_locks);
}
LONG ModuleLocks() {
    return g_locks;
}

void RegisterControl(CControlBase* control) {
    g_controls.push_back(control);
}

// Each default is first offered to the control as a state default; only when the control does not
// take it is it stored as an override for that operation.
void ApplyDefaults(CControlBase* control) {
    for (const auto& entry : g_defaults[KindIndex(control->Kind())]) {
        if (!control->ApplyStateDefault(entry.first, entry.second.value))
            control->SetOverride(entry.first, entry.second);
    }
}

void UnregisterControl(CControlBase* control) {
    for (auto it = g_controls.begin(); it != g_controls.end(); ++it) {
        if (*it == control) {
            g_controls.erase(it);
            return;
        }
    }
}

// Walks newest first, so the most recently registered match wins. A null window accepts any
// control of the kind; otherwise the window must be the control's own or a descendant of it.
CControlBase* FindControl(int kind, HWND window) {
    for (auto it = g_controls.rbegin(); it != g_controls.rend(); ++it) {
        CControlBase* control = *it;
        if (!KindMatches(kind, control->Kind()))
            continue;
        if (!window)
            return control;
        HWND own = control->Window();
        if (own && (own == window || IsChild(own, window)))
            return control;
    }
    return nullptr;
}

// Counters start at zero, so the first control of a kind gets 1.
int NextSerial(int kind) {
    return ++g_serials[KindIndex(kind)];
}

// Appended to the in-memory text under the lock, then, when the journal variable names a file, to
// that file too.
void Journal(const std::string& line) {
    {
        std::lock_guard<std::mutex> guard(JournalLock());
        JournalText() += line;
        JournalText() += '\n';
    }
    std::wstring path = Environment(L"" NERIX_ENV_JOURNAL);
    if (!path.empty())
        AppendToFile(path, line);
}

// Comparison ignores case.
bool IsHostRefused(const std::wstring& host) {
    for (const std::wstring& refused : g_refusedHosts) {
        if (lstrcmpiW(refused.c_str(), host.c_str()) == 0)
            return true;
    }
    return false;
}

// Either the hook or the environment variable set to exactly "1" turns simulation on.
bool SimulateConnections() {
    if (g_simulate)
        return true;
    std::wstring value = Environment(L"" NERIX_ENV_SIMULATE);
    return value == L"1";
}

int ForcedEncoding() {
    return g_forcedEncoding;
}

DWORD HandshakeTimeout() {
    return static_cast<DWORD>(g_handshakeTimeout);
}

// A specific answer for the dialog wins over the "*" entry; without either, an unattended variable
// that is set and not "0" cancels the dialog. False means no answer was arranged.
bool AnswerDialog(const char* dialog, bool* cancel, std::wstring* answer) {
    auto it = g_dialogAnswers.find(dialog);
    if (it == g_dialogAnswers.end())
        it = g_dialogAnswers.find("*");
    if (it != g_dialogAnswers.end()) {
        *cancel = it->second.first;
        *answer = it->second.second;
        return true;
    }
    std::wstring unattended = Environment(L"" NERIX_ENV_NODIALOGS);
    if (!unattended.empty() && unattended != L"0") {
        *cancel = true;
        return true;
    }
    return false;
}

} // namespace nxocx

using namespace nxocx;

// --- exported test hooks ---

HWND NerixHookControlWindow(int kind, HWND window) {
    CControlBase* control = FindControl(kind, window);
    return control ? control->Window() : nullptr;
}

int NerixHookControlSerial(int kind, HWND window) {
    CControlBase* control = FindControl(kind, window);
    return control ? control->Serial() : 0;
}

int NerixHookControlCount(int kind) {
    int count = 0;
    for (CControlBase* control : g_controls)
        count += KindMatches(kind, control->Kind()) ? 1 : 0;
    return count;
}

BOOL NerixHookFireStatus(int kind, HWND window, LONG code, LONG parameter) {
    CControlBase* control = FindControl(kind, window);
    if (!control)
        return FALSE;
    // The reference held by keep lasts for the whole call, so the control outlives anything its
    // event handlers release.
    CComRef<CControlBase> keep(control);
    control->FireStatusChanged(code, parameter);
    return TRUE;
}

BOOL NerixHookFireDblClick(int kind, HWND window) {
    CControlBase* control = FindControl(kind, window);
    if (!control)
        return FALSE;
    CComRef<CControlBase> keep(control);
    control->FireDblClick();
    return TRUE;
}

BOOL NerixHookCompletePending(int kind, HWND window) {
    CControlBase* control = FindControl(kind, window);
    if (!control)
        return FALSE;
    CComRef<CControlBase> keep(control);
    control->CompletePending();
    return TRUE;
}

BOOL NerixHookSetResultInt(int kind, HWND window, const char* operation, LONG value) {
    CControlBase* control = FindControl(kind, window);
    if (!control || !operation)
        return FALSE;
    COverride entry;
    entry.value = value;
    control->SetOverride(operation, entry);
    return TRUE;
}

BOOL NerixHookSetResultText(int kind, HWND window, const char* operation, const char* text) {
    CControlBase* control = FindControl(kind, window);
    if (!control || !operation)
        return FALSE;
    COverride entry;
    entry.isText = true;
    entry.text = text ? text : "";
    control->SetOverride(operation, entry);
    return TRUE;
}

BOOL NerixHookSetItemName(int kind, HWND window, SHORT row, SHORT column, BOOL found, const char* name) {
    CControlBase* control = FindControl(kind, window);
    if (!control)
        return FALSE;
    control->SetItemNameOverride(row, column, found != FALSE, name ? name : "");
    return TRUE;
}

BOOL NerixHookClearResults(int kind, HWND window) {
    CControlBase* control = FindControl(kind, window);
    if (!control)
        return FALSE;
    control->ClearOverrides();
    return TRUE;
}

// Stored for each kind the argument matches, so NERIX_KIND_ANY sets both viewer and list;
// ApplyDefaults hands them to controls.
void NerixHookSetDefaultInt(int kind, const char* operation, LONG value) {
    if (!operation)
        return;
    COverride entry;
    entry.value = value;
    for (int k : {NERIX_KIND_VIEWER, NERIX_KIND_LIST}) {
        if (KindMatches(kind, k))
            g_defaults[k][operation] = entry;
    }
}

void NerixHookSetDefaultText(int kind, const char* operation, const char* text) {
    if (!operation)
        return;
    COverride entry;
    entry.isText = true;
    entry.text = text ? text : "";
    for (int k : {NERIX_KIND_VIEWER, NERIX_KIND_LIST}) {
        if (KindMatches(kind, k))
            g_defaults[k][operation] = entry;
    }
}

void NerixHookClearDefaults(void) {
    for (auto& defaults : g_defaults)
        defaults.clear();
}

// A null host empties the list; otherwise the host is widened and added.
void NerixHookRefuseHost(const char* host) {
    if (!host)
        g_refusedHosts.clear();
    else
        g_refusedHosts.push_back(Widen(host));
}

void NerixHookAnswerDialog(const char* dialog, const char* answer) {
    if (!dialog)
        return;
    g_dialogAnswers[dialog] = {answer == nullptr, answer ? Widen(answer) : std::wstring()};
}

void NerixHookClearDialogAnswers(void) {
    g_dialogAnswers.clear();
}

// Returns the size needed including the terminator and copies only when the buffer holds all of
// it, so a null buffer learns the size first; e.g. "a\n" needs 3.
int NerixHookReadJournal(char* buffer, int size) {
    std::lock_guard<std::mutex> guard(JournalLock());
    const std::string& text = JournalText();
    int needed = static_cast<int>(text.size()) + 1;
    if (buffer && size >= needed)
        memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

void NerixHookClearJournal(void) {
    std::lock_guard<std::mutex> guard(JournalLock());
    JournalText().clear();
}

void NerixHookSimulate(BOOL on) {
    g_simulate = on != FALSE;
}

void NerixHookForceEncoding(LONG encoding) {
    g_forcedEncoding = encoding;
}

// Zero or negative values store 0.
void NerixHookSetHandshakeTimeout(LONG milliseconds) {
    g_handshakeTimeout = milliseconds > 0 ? milliseconds : 0;
}

// Returns TRUE and the size even when the buffer is too small; pixels are copied only when
// capacity covers width*height, e.g. 800x600 needs 480000.
BOOL NerixHookCopyScreen(int kind, HWND window, DWORD* buffer, int capacity, int* width, int* height) {
    CControlBase* control = FindControl(kind, window);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!control || !control->CopyScreen(&pixels, &w, &h))
        return FALSE;
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (buffer && capacity >= 0 && pixels.size() <= static_cast<size_t>(capacity))
        std::copy(pixels.begin(), pixels.end(), buffer);
    return TRUE;
}

HWND NerixHookRemoteWindow(int kind, HWND window) {
    CControlBase* control = FindControl(kind, window);
    return control ? control->RemoteWindow() : nullptr;
}

// Puts every setting back to its starting value and clears each registered control's overrides;
// the controls stay registered.
void NerixHookReset(void) {
    g_simulate = false;
    g_handshakeTimeout = 0;
    g_forcedEncoding = -1;
    NerixHookClearJournal();
    NerixHookClearDefaults();
    NerixHookRefuseHost(nullptr);
    NerixHookClearDialogAnswers();
    for (CControlBase* control : g_controls)
        control->ClearOverrides();
}
