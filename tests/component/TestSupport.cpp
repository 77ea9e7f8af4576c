/*
 * Supplies the shared machinery for the component tests. CEventRecorder stores every event a
 * hosted control fires, with each argument turned into a long. PumpUntil pumps messages within a
 * time bound, and small helpers read registry server paths, build per-process temp paths and read
 * or write whole files. CComponentTest::SetUp starts OLE, registers the component if either class
 * lacks a server path, and creates a visible host window. Host then places control sites on that
 * window, and they all report to the fixture's single recorder. TearDown resets the component's
 * hooks, destroys the window, pumps the resulting messages and only then uninitialises OLE.
 */
#include "TestSupport.h"

#include <cstdio>

#include "component/NerixIds.h"

void CEventRecorder::OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) {
    CRecordedEvent event = {controlId, dispid, {}};
    // DISPPARAMS holds arguments in reverse, so counting down from cArgs gives call order; with
    // cArgs 2 this reads rgvarg[1] first, then rgvarg[0].
    for (UINT i = params->cArgs; i > 0; --i) {
        VARIANT converted;
        VariantInit(&converted);
        // An argument that will not convert to VT_I4 is recorded as 0, so args always has exactly
        // cArgs entries.
        long value = 0;
        if (SUCCEEDED(VariantChangeType(&converted, &params->rgvarg[i - 1], 0, VT_I4)))
            value = converted.lVal;
        event.args.push_back(value);
    }
    events.push_back(event);
    // The callback runs after the event is stored, so a test acting inside it already sees the
    // event in events.
    if (onEvent)
        onEvent(events.back());
}

std::vector<long> CEventRecorder::StatusCodes() const {
    std::vector<long> codes;
    for (const CRecordedEvent& event : events) {
        // StatusChanged events that carry no arguments are skipped rather than recorded as a code.
        if (event.dispid == NXEVENT_STATUSCHANGED && !event.args.empty())
            codes.push_back(event.args[0]);
    }
    return codes;
}

void PumpPending() {
    PumpMessages();
}

bool PumpUntil(const std::function<bool()>& done, DWORD boundMs) {
    DWORD start = GetTickCount();
    // done is tested before the bound, so a condition that already holds returns true at once
    // without pumping.
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time right even when GetTickCount wraps around.
        if (GetTickCount() - start > boundMs)
            return false;
        // Sleeps up to 20 ms or until input arrives, so the loop does not spin while waiting.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpPending();
    }
    return true;
}

std::string RegisteredServerPath(const char* clsidText) {
    std::string key = std::string("CLSID\\") + clsidText + "\\InprocServer32";
    char value[MAX_PATH * 2] = {};
    // The size is in bytes; any failure, including a value too long for the buffer, yields the
    // empty "not registered" answer.
    LONG size = sizeof(value);
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
        return std::string();
    return value;
}

std::string TempFilePath(const char* name) {
    char dir[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, dir);
    // GetTempPathA ends in a backslash, so process 1234 and name "a.txt" give
    // "<temp>\nerix_component_1234_a.txt"; the process id keeps parallel test runs apart.
    return std::string(dir) + "nerix_component_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    // If the file cannot be opened, nothing is written and no error is reported.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

namespace {

// Registers the built component when the classes are not registered yet.
void EnsureRegistered() {
    // Registration is skipped only when both classes already have a server path.
    if (!RegisteredServerPath(NERIX_CLSID_VIEWER_TEXT).empty() && !RegisteredServerPath(NERIX_CLSID_LIST_TEXT).empty())
        return;
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe);
    // The module is looked for beside the test executable; with no backslash, rfind gives npos, +1
    // wraps to 0 and the path is just "Nerix.ocx".
    path = path.substr(0, path.rfind('\\') + 1) + "Nerix.ocx";
    HMODULE module = LoadLibraryA(path.c_str());
    // A fatal assertion here returns only from this helper; SetUp still goes on to create the host
    // window.
    ASSERT_NE(nullptr, module) << path;
    auto registerServer =
        reinterpret_cast<HRESULT(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    ASSERT_NE(nullptr, registerServer);
    EXPECT_EQ(S_OK, registerServer());
    FreeLibrary(module);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void CComponentTest::SetUp() {
    // m_comStarted is set only after OLE started, so TearDown never uninitialises what it did not
    // start.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    m_comStarted = true;
    EnsureRegistered();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NerixComponentTestHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    // From the second test on the class already exists and registration fails; the result is
    // ignored and CreateWindowExW uses the existing class.
    RegisterClassW(&wc);
    m_host = CreateWindowExW(0, wc.lpszClassName, L"component test", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                             20, 20, 640, 480, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, m_host);
}

void CComponentTest::TearDown() {
    // Hooks are reset and the window with its controls destroyed, and pending messages pumped,
    // before OLE is uninitialised last.
    if (auto reset = NerixHook<PFN_NerixHookReset>("NerixHookReset"))
        reset();
    if (m_host)
        DestroyWindow(m_host);
    PumpPending();
    if (m_comStarted)
        OleUninitialize();
}

CControlSitePtr CComponentTest::Host(REFCLSID clsid, UINT id, RECT rect, DWORD style, HRESULT* hr) {
    // Every site gets the same recorder, so events of all hosted controls land in one list, told
    // apart by controlId.
    return CControlSite::Create(m_host, clsid, id, rect, style, &m_events, hr);
}

std::string CComponentTest::Prefix(int kind) {
    auto serial = NerixHook<PFN_NerixHookControlSerial>("NerixHookControlSerial");
    // Any kind other than NERIX_KIND_VIEWER is written as "List#"; without the serial hook the
    // number is 0, so a viewer with serial 2 gives "Viewer#2 ".
    return std::string(kind == NERIX_KIND_VIEWER ? "Viewer#" : "List#") +
           std::to_string(serial ? serial(kind, nullptr) : 0) + " ";
}
