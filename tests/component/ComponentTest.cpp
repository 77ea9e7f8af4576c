// Nerix.ocx hosted through the framework's control sites: module lifetime and registration,
// the viewer's dispatch operations through the dispatch helpers, events, test hooks (the list
// control's own suite is ListControlTest.cpp).
#include <olectl.h>

#include <cstring>

#include "TestSupport.h"
#include "TestTemplates.h"
#include "component/NerixIds.h"
#include "framework/DialogTemplate.h"
#include "framework/Dispatch.h"

namespace {

using A = CDispArg;

// GetModuleHandleA matches module names without case, so the upper-case lookup in the first test
// finds this same module.
bool IsLoaded() {
    return GetModuleHandleA("Nerix.ocx") != nullptr;
}

// Gives the full path of a loaded module, which the first test compares with the InprocServer32
// path the registry names for the viewer class.
std::string ModulePath(HMODULE module) {
    char path[MAX_PATH * 2] = {};
    GetModuleFileNameA(module, path, sizeof(path));
    return path;
}

// --- module lifetime and registration ---

using ModuleLifetime = CComponentTest;

// The fixture starts with the component unloaded. Hosting the first viewer must load it, and the
// loaded file must be the one registered for the viewer's class id.
TEST_F(ModuleLifetime, LoadedByTheFirstControlFromTheRegisteredPathAndKeptAfterwards) {
    EXPECT_FALSE(IsLoaded());
    {
        CControlSitePtr viewer = Host(CLSID_NerixViewer, 1000);
        ASSERT_TRUE(viewer);
        HMODULE module = GetModuleHandleA("NERIX.OCX");
        ASSERT_NE(nullptr, module);
        EXPECT_EQ(0, lstrcmpiA(RegisteredServerPath(NERIX_CLSID_VIEWER_TEXT).c_str(), ModulePath(module).c_str()));
    }
    // CoFreeUnusedLibraries lets COM unload in-process servers that report they can go. The
    // component must still be loaded afterwards, and a later list control is created from it.
    CoFreeUnusedLibraries();
    PumpPending();
    EXPECT_TRUE(IsLoaded());
    // A second control after the first is gone comes from the same module.
    CControlSitePtr list = Host(CLSID_NerixList, 1008);
    EXPECT_TRUE(list);
}

// Both class ids are unknown to the registry: one the component names but never registers, and an
// interface id used as a class id. Host must return an empty site and hand back the HRESULT
// through its last argument. It must leave no child window and must not load the component.
TEST_F(ModuleLifetime, UnregisteredOrUnknownClassFailsCleanly) {
    struct {
        const CLSID* clsid;
        HRESULT expected;
    } cases[] = {
        {&CLSID_NerixThird, REGDB_E_CLASSNOTREG}, // named by the component, never registered
        {&IID_IDispatch, REGDB_E_CLASSNOTREG},
    };
    for (const auto& c : cases) {
        HRESULT hr = S_OK;
        CControlSitePtr site = Host(*c.clsid, 1000, {0, 0, 50, 50}, WS_VISIBLE, &hr);
        EXPECT_FALSE(site);
        EXPECT_EQ(c.expected, hr);
    }
    EXPECT_EQ(nullptr, GetWindow(m_host, GW_CHILD));
    EXPECT_FALSE(IsLoaded());

    // A container given two controls, the second unregistered, must fail with that HRESULT. It
    // must also tear down the viewer it already made, so it is left with no site and no child
    // window.
    COleControlContainer container(m_host, &m_events);
    std::vector<CDialogClassIdControl> controls(2);
    controls[0].id = 1000;
    controls[0].classId = NERIX_CLSID_VIEWER_TEXT;
    controls[0].cx = controls[0].cy = 40;
    controls[1].id = 1001;
    controls[1].classId = NERIX_CLSID_THIRD_TEXT;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, container.CreateControls(controls));
    EXPECT_TRUE(container.Sites().empty()); // the viewer made first is gone again
    EXPECT_EQ(nullptr, GetWindow(m_host, GW_CHILD));
}

// Registration runs against a private root (HKEY_CLASSES_ROOT redirected in this process), so
// the tests running beside it keep the real registration.
TEST(Registration, WritesTheClassKeysAndRemovesEveryOneOfThem) {
    // Starts from a fresh private key under HKEY_CURRENT_USER, deleting any tree left at that
    // path, and opens it with full access.
    const char kRoot[] = "Software\\NerixComponentTest";
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    HKEY root = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr));
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe);
    // The component is expected beside the test executable. The path keeps everything up to and
    // including the last backslash and appends the file name, e.g. dir\tests.exe becomes
    // dir\Nerix.ocx.
    path = path.substr(0, path.rfind('\\') + 1) + "Nerix.ocx";
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(nullptr, module);
    using PFN = HRESULT(__stdcall*)();
    // The cast through void* turns the FARPROC into the no-argument registration function type.
    auto reg = reinterpret_cast<PFN>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unreg = reinterpret_cast<PFN>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_TRUE(reg && unreg);

    // From here on, every HKEY_CLASSES_ROOT access in this process lands under the private key, so
    // DllRegisterServer writes there. Only EXPECTs run until the override is lifted, so it is
    // always removed again.
    ASSERT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_CLASSES_ROOT, root));
    HRESULT registered = reg();
    // Reads a REG_SZ value under the private root. A missing key, a missing value or a value of
    // another type becomes the text <missing>, so an empty default value stays distinct from an
    // absent one.
    auto value = [&](const std::string& key, const char* name) {
        char text[MAX_PATH * 2] = {};
        DWORD size = sizeof(text);
        LONG rc = RegGetValueA(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size);
        return rc == ERROR_SUCCESS ? std::string(text) : std::string("<missing>");
    };
    struct {
        const char* clsid;
        const char* progId;
    } classes[] = {{NERIX_CLSID_VIEWER_TEXT, NERIX_PROGID_VIEWER}, {NERIX_CLSID_LIST_TEXT, NERIX_PROGID_LIST}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.clsid);
        std::string key = std::string("CLSID\\") + c.clsid;
        // The class key's default value must exist; its text is not checked.
        EXPECT_NE("<missing>", value(key, nullptr));
        // InprocServer32 must name exactly the file loaded above, compared without case, and
        // declare the apartment threading model.
        EXPECT_EQ(0, lstrcmpiA(path.c_str(), value(key + "\\InprocServer32", nullptr).c_str()));
        EXPECT_EQ("Apartment", value(key + "\\InprocServer32", "ThreadingModel"));
        EXPECT_EQ(c.progId, value(key + "\\ProgID", nullptr));
        // The Control subkey must exist, with an empty default value.
        EXPECT_EQ("", value(key + "\\Control", nullptr));
        // The ProgID key must point back to the class id, so the mapping is checked in both
        // directions.
        EXPECT_EQ(c.clsid, value(std::string(c.progId) + "\\CLSID", nullptr));
    }
    HRESULT unregistered = unreg();
    // A second unregistration must succeed too, so running it twice is no error.
    HRESULT again = unreg(); // nothing left to remove is no error
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    EXPECT_EQ(S_OK, registered);
    EXPECT_EQ(S_OK, unregistered);
    EXPECT_EQ(S_OK, again);
    // Only the shared CLSID key is left, empty.
    auto subkeysOf = [](HKEY key) {
        DWORD count = 99;
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
        return count;
    };
    // After unregistration the root must hold exactly one subkey, CLSID, and that key must have
    // none. Both classes' CLSID entries and both ProgID keys are gone, while the shared CLSID key
    // stays.
    EXPECT_EQ(1u, subkeysOf(root));
    HKEY clsid = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(root, "CLSID", 0, KEY_READ, &clsid));
    EXPECT_EQ(0u, subkeysOf(clsid));
    RegCloseKey(clsid);
    RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    // Drops the reference taken by LoadLibraryA after the private tree is deleted.
    FreeLibrary(module);
}

// --- hosting through a dialog template ---

using TemplateHosting = CComponentTest;

// Loads the list dialog template from this executable, splits off its class-id controls and
// creates the dialog from what remains. The container then creates the removed control inside that
// dialog.
TEST_F(TemplateHosting, ContainerCreatesTheClassIdControlsAtTheMappedRectangles) {
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_TEST_LIST_DIALOG), MAKEINTRESOURCEW(5));
    ASSERT_NE(nullptr, info);
    const void* data = LockResource(LoadResource(nullptr, info));
    std::vector<uint8_t> stripped;
    std::vector<CDialogClassIdControl> removed;
    ASSERT_TRUE(SplitClassIdControls(data, SizeofResource(nullptr, info), &stripped, &removed));
    // The copy goes into uint32_t storage so the template starts DWORD aligned, as dialog
    // templates must. The size rounds up, e.g. 61 bytes take 16 words.
    std::vector<uint32_t> aligned((stripped.size() + 3) / 4);
    std::memcpy(aligned.data(), stripped.data(), stripped.size());
    // The dialog procedure answers FALSE to every message, leaving all handling to the default
    // dialog behaviour.
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(nullptr, dialog);
    HWND controlWindow = nullptr;
    {
        COleControlContainer container(dialog, &m_events);
        ASSERT_EQ(S_OK, container.CreateControls(removed));
        CControlSite* site = container.Find(IDC_TEST_LIST);
        ASSERT_NE(nullptr, site);
        // The template holds only the list control, so the viewer id must find nothing.
        EXPECT_EQ(nullptr, container.Find(IDC_TEST_VIEWER));
        controlWindow = site->GetControlWindow();
        EXPECT_EQ(controlWindow, GetDlgItem(dialog, IDC_TEST_LIST));
        EXPECT_EQ(dialog, GetParent(controlWindow));
        EXPECT_TRUE(GetWindowLongW(controlWindow, GWL_STYLE) & WS_VISIBLE);
        // Built from the template's x, y, cx, cy of 0, 24, 417, 321 as left, top, right, bottom:
        // 24 + 321 gives 345. MapDialogRect turns these dialog units into this dialog's pixels.
        RECT expected = {0, 24, 417, 345};
        MapDialogRect(dialog, &expected);
        RECT actual;
        GetWindowRect(controlWindow, &actual);
        // The window's screen rectangle becomes dialog client coordinates; its two corners are
        // mapped as two points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_TRUE(EqualRect(&expected, &actual))
            << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom;
        // The component's hook must report the same window for the list kind, and exactly one list
        // control alive.
        EXPECT_EQ(NerixHook<PFN_NerixHookControlWindow>("NerixHookControlWindow")(NERIX_KIND_LIST, nullptr),
                  controlWindow);
        EXPECT_EQ(1, NerixHook<PFN_NerixHookControlCount>("NerixHookControlCount")(NERIX_KIND_LIST));
    }
    // Leaving the block destroys the container. That must destroy the control window and leave no
    // control of any kind alive.
    EXPECT_FALSE(IsWindow(controlWindow));
    EXPECT_EQ(0, NerixHook<PFN_NerixHookControlCount>("NerixHookControlCount")(NERIX_KIND_ANY));
    DestroyWindow(dialog);
}

// Style 0 leaves out WS_VISIBLE, so the control window must stay hidden, and it carries the dialog
// id given to Host.
TEST_F(TemplateHosting, StyleWithoutVisibleHidesAndMoveFollows) {
    CControlSitePtr site = Host(CLSID_NerixViewer, 1000, {5, 5, 105, 85}, 0);
    ASSERT_TRUE(site);
    HWND hwnd = site->GetControlWindow();
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(1000, GetDlgCtrlID(hwnd));
    // Move takes a rectangle in host client coordinates, and the window must land exactly there.
    site->Move({20, 30, 220, 130});
    RECT rc;
    GetWindowRect(hwnd, &rc);
    MapWindowPoints(nullptr, m_host, reinterpret_cast<POINT*>(&rc), 2);
    RECT expected = {20, 30, 220, 130};
    EXPECT_TRUE(EqualRect(&expected, &rc));
    // After Close the window is destroyed and the site no longer hands out a dispatch pointer.
    site->Close();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(nullptr, site->GetDispatch());
}

// --- the viewer control ---

class ViewerControl : public CComponentTest {
protected:
    // Each test gets a fresh viewer at id 1000, its dispatch pointer, the journal prefix for
    // viewer lines and an emptied journal, so the journal holds only the test's own calls.
    void SetUp() override {
        CComponentTest::SetUp();
        m_site = Host(CLSID_NerixViewer, 1000);
        ASSERT_TRUE(m_site);
        m_disp = m_site->GetDispatch();
        m_prefix = Prefix(NERIX_KIND_VIEWER);
        Hook<PFN_NerixHookClearJournal>("NerixHookClearJournal")();
    }
    // The site is released before the base class's teardown runs.
    void TearDown() override {
        m_site.reset();
        CComponentTest::TearDown();
    }
    // Pumps messages until any recorded status code equals code. Status outcomes arrive from the
    // control's timer, so they need the message loop to run.
    bool WaitStatus(long code) {
        return PumpUntil([&] {
            for (long c : m_events.StatusCodes())
                if (c == code)
                    return true;
            return false;
        });
    }
    CControlSitePtr m_site;
    IDispatch* m_disp = nullptr;
    std::string m_prefix;
};

// Connect returns TRUE at once, but its outcome comes later, and a second Connect while the first
// is pending returns FALSE. Exactly one status event, CONNECTED with 0, must arrive from id 1000.
// Disconnect then reports DISCONNECTED right away and clears the remote name.
TEST_F(ViewerControl, ConnectCompletesWithStatusChangedAndRemoteNameThenDisconnects) {
    EXPECT_EQ("", DispGetText(m_disp, NXVIEWER_REMOTENAME, "?"));
    EXPECT_TRUE(
        DispCallBool(m_disp, NXVIEWER_OPENCONNECTION, {A::Text("pc01"), A::Text("pw"), A::Text("2"), A::Bool(TRUE)}));
    EXPECT_TRUE(DispCallBool(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)}));
    EXPECT_FALSE(DispCallBool(m_disp, NXVIEWER_CONNECT, {A::Bool(TRUE)}, TRUE)); // already on its way
    EXPECT_TRUE(m_events.events.empty()); // the outcome arrives later, from the control's timer
    ASSERT_TRUE(WaitStatus(NXVIEWER_CONNECTED));
    ASSERT_EQ(1u, m_events.events.size());
    EXPECT_EQ(1000u, m_events.events[0].controlId);
    EXPECT_EQ((std::vector<long>{NXVIEWER_CONNECTED, 0}), m_events.events[0].args);
    EXPECT_EQ("pc01", DispGetText(m_disp, NXVIEWER_REMOTENAME));

    EXPECT_EQ(S_OK, DispCall(m_disp, NXVIEWER_DISCONNECT));
    EXPECT_EQ((std::vector<long>{NXVIEWER_CONNECTED, NXVIEWER_DISCONNECTED}), m_events.StatusCodes());
    EXPECT_EQ("", DispGetText(m_disp, NXVIEWER_REMOTENAME, "?"));

    // The journal lists every dispatch call in order with its arguments as passed, including the
    // refused second Connect and each RemoteName read.
    std::vector<std::string> expected = {
        m_prefix + "RemoteName",     m_prefix + "OpenConnection(\"pc01\",\"pw\",\"2\",TRUE)",
        m_prefix + "Connect(FALSE)", m_prefix + "Connect(TRUE)",
        m_prefix + "RemoteName",     m_prefix + "Disconnect()",
        m_prefix + "RemoteName",
    };
    EXPECT_EQ(expected, JournalCalls());
}

// The refused host is set in lower case, and BAD-HOST must still be refused, so the match ignores
// case. An empty host is refused as well. The non-ASCII host name must reach the journal byte for
// byte.
TEST_F(ViewerControl, OpenConnectionRefusesAnEmptyOrRefusedHostAndKeepsCp932Text) {
    Hook<PFN_NerixHookRefuseHost>("NerixHookRefuseHost")("bad-host");
    struct {
        const char* host;
        BOOL expected;
    } cases[] = {{"", FALSE}, {"BAD-HOST", FALSE}, {"表示ソPC", TRUE}, {"10.0.0.5", TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(c.expected, DispCallBool(m_disp, NXVIEWER_OPENCONNECTION,
                                           {A::Text(c.host), A::Text(""), A::Text("3"), A::Bool(FALSE)}, 2));
    }
    // Index 2 is the third call, the first one accepted.
    EXPECT_EQ(m_prefix + "OpenConnection(\"表示ソPC\",\"\",\"3\",FALSE)", JournalCalls()[2]);
    // The last accepted host is the one connected to.
    DispCall(m_disp, NXVIEWER_CONNECT, {A::Bool(TRUE)});
    ASSERT_TRUE(Hook<PFN_NerixHookCompletePending>("NerixHookCompletePending")(NERIX_KIND_VIEWER, nullptr));
    EXPECT_EQ("10.0.0.5", DispGetText(m_disp, NXVIEWER_REMOTENAME));
}

// Answers are registered per dialog name before the calls that open those dialogs: Save gets the
// file path, PowerOn a comma-separated record and Information an empty answer. Each dialog then
// shows in the journal as a bracketed line after its call.
TEST_F(ViewerControl, OwnDialogsAnsweredThroughTheHooks) {
    std::string file = TempFilePath("viewer.nxp");
    DeleteFileA(file.c_str());
    auto answer = Hook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog");
    answer("Save", file.c_str());
    answer("PowerOn", "pc09,00-11-22-33-44-55,127.0.0.1,9"); // (loopback only here)
    answer("Information", "");
    DispCallBool(m_disp, NXVIEWER_OPENCONNECTION, {A::Text("pc01"), A::Text("pw"), A::Text("1"), A::Bool(TRUE)});

    EXPECT_TRUE(DispCallBool(m_disp, NXVIEWER_SAVECONNECTION, {A::Text(""), A::Bool(TRUE)}));
    // One connection-list record (its reading back is the integrated tool's test).
    std::string saved = ReadWholeFile(file);
    // The saved file must start with a Stream record for pc01 and hold one line, since its first
    // CRLF is its last two bytes.
    EXPECT_EQ(0u, saved.find("Stream,\"pc01\","));
    EXPECT_EQ(saved.size() - 2, saved.find("\r\n"));
    EXPECT_TRUE(DispCallBool(m_disp, NXVIEWER_REMOTEPOWERON));
    EXPECT_EQ(S_OK, DispCall(m_disp, NXVIEWER_SHOWINFORMATION));
    EXPECT_TRUE(DispCallBool(m_disp, NXVIEWER_INITIALIZE, {A::Bool(FALSE)}));
    EXPECT_FALSE(DispCallBool(m_disp, NXVIEWER_DOUBLECLICKACTION, {}, TRUE)); // nothing to operate yet

    // After the answers are cleared, the wildcard with a null answer cancels every dialog. Both
    // calls must then return FALSE, and each is followed by a cancel line.
    Hook<PFN_NerixHookClearDialogAnswers>("NerixHookClearDialogAnswers")();
    answer("*", nullptr); // now everything is cancelled
    EXPECT_FALSE(DispCallBool(m_disp, NXVIEWER_SAVECONNECTION, {A::Text(""), A::Bool(TRUE)}, TRUE));
    EXPECT_FALSE(DispCallBool(m_disp, NXVIEWER_REMOTEPOWERON, {}, TRUE));

    // The PowerOn line keeps only the first two fields of the registered answer.
    std::vector<std::string> expected = {
        m_prefix + "OpenConnection(\"pc01\",\"pw\",\"1\",TRUE)",
        m_prefix + "SaveConnection(\"\",TRUE)",
        m_prefix + "[Save] \"" + file + "\"",
        m_prefix + "RemotePowerOn()",
        m_prefix + "[PowerOn] \"pc09,00-11-22-33-44-55\"",
        m_prefix + "ShowInformation()",
        m_prefix + "[Information] OK",
        m_prefix + "Initialize(FALSE)",
        m_prefix + "DoubleClickAction()",
        m_prefix + "SaveConnection(\"\",TRUE)",
        m_prefix + "[Save] cancel",
        m_prefix + "RemotePowerOn()",
        m_prefix + "[PowerOn] cancel",
    };
    EXPECT_EQ(expected, JournalLines());
    DeleteFileA(file.c_str());
}

// An unknown id and a property put on RemoteName must give DISP_E_MEMBERNOTFOUND. A one-argument
// OpenConnection must give DISP_E_BADPARAMCOUNT, and text where a flag is expected
// DISP_E_TYPEMISMATCH.
TEST_F(ViewerControl, DispatchErrorsAndLenientCalls) {
    CDispResult result;
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, DispCall(m_disp, 99));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, DispInvoke(m_disp, NXVIEWER_REMOTENAME, DISPATCH_PROPERTYPUT, {}, nullptr));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, DispCall(m_disp, NXVIEWER_OPENCONNECTION, {A::Text("pc01")}));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, DispCall(m_disp, NXVIEWER_CONNECT, {A::Text("not a flag")}));
    // Method and property get are both accepted; arguments are coerced to their declared types.
    EXPECT_EQ(S_OK, DispInvoke(m_disp, NXVIEWER_OPENCONNECTION, DISPATCH_PROPERTYGET,
                               {A::Text("pc02"), A::Text("pw"), A::Long(2), A::Long(1)}, nullptr));
    EXPECT_EQ(S_OK, DispCall(m_disp, NXVIEWER_REMOTENAME, {}, &result));
    EXPECT_EQ(VT_BSTR, result.Value().vt);
    // Coercion shows in the journal: Long 2 became the text "2" and Long 1 became TRUE. None of
    // the refused calls above comes before this one in the journal.
    EXPECT_EQ(m_prefix + "OpenConnection(\"pc02\",\"pw\",\"2\",TRUE)", JournalCalls().at(0));
    DISPID id = 0;
    // Kept as a writable array because GetIDsOfNames takes LPOLESTR. The all-lower-case name must
    // still resolve.
    wchar_t name[] = L"openconnection";
    LPOLESTR names[] = {name};
    EXPECT_EQ(S_OK, m_disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    EXPECT_EQ(NXVIEWER_OPENCONNECTION, id);
}

// Deactivating in place destroys the control window while the connection is pending, and the
// status event must still arrive. A second viewer made with CoCreateInstance and never given a
// window must also complete its connection, seen through its remote name.
TEST_F(ViewerControl, AttemptCompletesAlsoWhenTheControlLosesOrNeverHadItsWindow) {
    DispCallBool(m_disp, NXVIEWER_OPENCONNECTION, {A::Text("pc01"), A::Text(""), A::Text("0"), A::Bool(FALSE)});
    DispCallBool(m_disp, NXVIEWER_CONNECT, {A::Bool(FALSE)});
    CComRef<IOleInPlaceObject> inPlace;
    ASSERT_EQ(S_OK, m_disp->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid()));
    EXPECT_EQ(S_OK, inPlace->InPlaceDeactivate());
    EXPECT_FALSE(IsWindow(m_site->GetControlWindow()));
    ASSERT_TRUE(WaitStatus(NXVIEWER_CONNECTED));

    // A control created bare, never activated.
    CComRef<IDispatch> bare;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_NerixViewer, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, bare.OutVoid()));
    DispCallBool(bare.Get(), NXVIEWER_OPENCONNECTION, {A::Text("pc02"), A::Text(""), A::Text("0"), A::Bool(FALSE)});
    EXPECT_TRUE(DispCallBool(bare.Get(), NXVIEWER_CONNECT, {A::Bool(FALSE)}));
    EXPECT_TRUE(PumpUntil([&] { return DispGetText(bare.Get(), NXVIEWER_REMOTENAME) == "pc02"; }));
}

// --- the operation tables of both controls ---

using OperationTables = CComponentTest;

// Each name resolves (without case) to its id, and the id takes exactly its argument count.
TEST_F(OperationTables, EveryNameResolvesToItsIdWithItsArgumentCount) {
    struct {
        const CLSID* clsid;
        const wchar_t* name;
        DISPID id;
        size_t arguments;
    } cases[] = {
        {&CLSID_NerixViewer, L"RemoteName", NXVIEWER_REMOTENAME, 0},
        {&CLSID_NerixViewer, L"OpenConnection", NXVIEWER_OPENCONNECTION, 4},
        {&CLSID_NerixViewer, L"Connect", NXVIEWER_CONNECT, 1},
        {&CLSID_NerixViewer, L"Disconnect", NXVIEWER_DISCONNECT, 0},
        {&CLSID_NerixViewer, L"ShowInformation", NXVIEWER_SHOWINFORMATION, 0},
        {&CLSID_NerixViewer, L"DoubleClickAction", NXVIEWER_DOUBLECLICKACTION, 0},
        {&CLSID_NerixViewer, L"Initialize", NXVIEWER_INITIALIZE, 1},
        {&CLSID_NerixViewer, L"SaveConnection", NXVIEWER_SAVECONNECTION, 2},
        {&CLSID_NerixViewer, L"RemotePowerOn", NXVIEWER_REMOTEPOWERON, 0},
        {&CLSID_NerixList, L"ItemName", NXLIST_ITEMNAME, 0},
        {&CLSID_NerixList, L"Disconnected", NXLIST_DISCONNECTED, 0},
        {&CLSID_NerixList, L"ConnectAll", NXLIST_CONNECTALL, 0},
        {&CLSID_NerixList, L"Connect", NXLIST_CONNECT, 3},
        {&CLSID_NerixList, L"Disconnect", NXLIST_DISCONNECT, 2},
        {&CLSID_NerixList, L"DisconnectAll", NXLIST_DISCONNECTALL, 0},
        {&CLSID_NerixList, L"DeleteItem", NXLIST_DELETEITEM, 2},
        {&CLSID_NerixList, L"DeleteAll", NXLIST_DELETEALL, 0},
        {&CLSID_NerixList, L"ShowInformation", NXLIST_SHOWINFORMATION, 2},
        {&CLSID_NerixList, L"RemoteControl", NXLIST_REMOTECONTROL, 2},
        {&CLSID_NerixList, L"SetAutoScroll", NXLIST_SETAUTOSCROLL, 1},
        {&CLSID_NerixList, L"SetToolBarShown", NXLIST_SETTOOLBARSHOWN, 1},
        {&CLSID_NerixList, L"SetInitialFlag", NXLIST_SETINITIALFLAG, 1},
        {&CLSID_NerixList, L"SaveItem", NXLIST_SAVEITEM, 4},
        {&CLSID_NerixList, L"SaveAll", NXLIST_SAVEALL, 2},
        {&CLSID_NerixList, L"OpenList", NXLIST_OPENLIST, 2},
        {&CLSID_NerixList, L"GetAutoScroll", NXLIST_GETAUTOSCROLL, 0},
        {&CLSID_NerixList, L"GetItemName", NXLIST_GETITEMNAME, 3},
        {&CLSID_NerixList, L"GetItemCount", NXLIST_GETITEMCOUNT, 0},
        {&CLSID_NerixList, L"GetConnectedCount", NXLIST_GETCONNECTEDCOUNT, 0},
        {&CLSID_NerixList, L"SetFullScreen", NXLIST_SETFULLSCREEN, 1},
        {&CLSID_NerixList, L"GetFullScreen", NXLIST_GETFULLSCREEN, 0},
        {&CLSID_NerixList, L"RemotePowerOn", NXLIST_REMOTEPOWERON, 0},
    };
    // Both controls are created through COM without a site or window; name lookup and argument
    // counting need neither.
    CComRef<IDispatch> viewer, list;
    ASSERT_EQ(S_OK,
              CoCreateInstance(CLSID_NerixViewer, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, viewer.OutVoid()));
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_NerixList, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, list.OutVoid()));
    for (const auto& c : cases) {
        IDispatch* disp = IsEqualCLSID(*c.clsid, CLSID_NerixViewer) ? viewer.Get() : list.Get();
        // Each name is looked up in upper case, so lookup must ignore case. CharUpperW converts
        // the buffer in place.
        std::wstring upper(c.name);
        CharUpperW(&upper[0]);
        LPOLESTR names[] = {&upper[0]};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(S_OK, disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) << upper.c_str();
        EXPECT_EQ(c.id, id) << upper.c_str();
        // One argument too many is refused before anything runs.
        std::vector<VARIANT> args(c.arguments + 1);
        for (VARIANT& v : args) {
            v.vt = VT_I4;
            v.lVal = 0;
        }
        // The parameters have no named arguments, and their count is the vector's size.
        DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        EXPECT_EQ(DISP_E_BADPARAMCOUNT,
                  disp->Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr))
            << upper.c_str();
    }
    // The journal must stay empty, so every over-long call was refused before the operation ran.
    EXPECT_TRUE(JournalCalls().empty());
}

// --- events and hooks on either control ---

using ControlEvents = CComponentTest;

// The hooks choose a control by kind and, when a window is given, by that window. So the viewer is
// reached once through its window and once through its kind alone.
TEST_F(ControlEvents, HooksFireStatusAndDoubleClickToTheRightSite) {
    CControlSitePtr viewer = Host(CLSID_NerixViewer, 1000, {0, 0, 200, 150});
    CControlSitePtr list = Host(CLSID_NerixList, 1008, {210, 0, 600, 300});
    ASSERT_TRUE(viewer && list);
    auto fire = Hook<PFN_NerixHookFireStatus>("NerixHookFireStatus");
    auto dbl = Hook<PFN_NerixHookFireDblClick>("NerixHookFireDblClick");
    EXPECT_TRUE(fire(NERIX_KIND_ANY, viewer->GetControlWindow(), 0x8002, 77));
    EXPECT_TRUE(fire(NERIX_KIND_VIEWER, nullptr, 0x12345678, -1));
    // MAKELONG(3, 0) is 3, which is the second argument recorded for this event.
    EXPECT_TRUE(fire(NERIX_KIND_LIST, nullptr, NXLIST_CONNECTING, MAKELONG(3, 0)));
    EXPECT_TRUE(dbl(NERIX_KIND_LIST, list->GetControlWindow()));
    // The user's double click on the control's window is the same event.
    SendMessageW(viewer->GetControlWindow(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    // The host window belongs to no control, so the hook must return FALSE and add no event.
    EXPECT_FALSE(fire(NERIX_KIND_ANY, m_host, 1, 1)); // not a control's window

    // Five events in firing order, each tagged with its site's control id: three status events
    // with dispid 1 and two DISPID_DBLCLICK events without arguments.
    ASSERT_EQ(5u, m_events.events.size());
    struct {
        UINT id;
        DISPID dispid;
        std::vector<long> args;
    } expected[] = {{1000, 1, {0x8002, 77}},
                    {1000, 1, {0x12345678, -1}},
                    {1008, 1, {NXLIST_CONNECTING, 3}},
                    {1008, DISPID_DBLCLICK, {}},
                    {1000, DISPID_DBLCLICK, {}}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].id, m_events.events[i].controlId);
        EXPECT_EQ(expected[i].dispid, m_events.events[i].dispid);
        EXPECT_EQ(expected[i].args, m_events.events[i].args);
    }
    // Closing the site releases the control: its window and the control itself are gone.
    HWND viewerWindow = viewer->GetControlWindow();
    // Releasing the site closes it. Afterwards the viewer hook must find no control, and no event
    // is added.
    viewer.reset();
    EXPECT_FALSE(IsWindow(viewerWindow));
    EXPECT_FALSE(fire(NERIX_KIND_VIEWER, nullptr, 1, 1));
    EXPECT_EQ(5u, m_events.events.size());
}

// Defaults set through the hook apply only to controls created later. The list made before still
// answers FALSE, while a new one starts in full screen with 12 items until its own calls change
// that state.
TEST_F(ControlEvents, ResultOverridesAndDefaultsForLaterControls) {
    {
        CControlSitePtr first = Host(CLSID_NerixList, 1008);
        ASSERT_TRUE(first);
        auto setDefault = Hook<PFN_NerixHookSetDefaultInt>("NerixHookSetDefaultInt");
        setDefault(NERIX_KIND_LIST, "GetFullScreen", TRUE);
        setDefault(NERIX_KIND_LIST, "GetItemCount", 12);
        EXPECT_FALSE(DispCallBool(first->GetDispatch(), NXLIST_GETFULLSCREEN, {}, TRUE)); // made before
    }
    CControlSitePtr list = Host(CLSID_NerixList, 1008);
    ASSERT_TRUE(list);
    IDispatch* d = list->GetDispatch();
    EXPECT_TRUE(DispCallBool(d, NXLIST_GETFULLSCREEN)); // TRUE right after creation
    EXPECT_EQ(12, DispCallShort(d, NXLIST_GETITEMCOUNT));
    DispCall(d, NXLIST_SETFULLSCREEN, {A::Bool(FALSE)}); // the state then changes as usual
    EXPECT_FALSE(DispCallBool(d, NXLIST_GETFULLSCREEN, {}, TRUE));

    // Overrides for a live control: setText and setInt fix what a named operation returns, and
    // setName fixes the GetItemName result, with its success flag and text, for one argument pair.
    auto setText = Hook<PFN_NerixHookSetResultText>("NerixHookSetResultText");
    auto setInt = Hook<PFN_NerixHookSetResultInt>("NerixHookSetResultInt");
    auto setName = Hook<PFN_NerixHookSetItemName>("NerixHookSetItemName");
    EXPECT_TRUE(setText(NERIX_KIND_LIST, list->GetControlWindow(), "ItemName", "PC-表"));
    EXPECT_TRUE(setInt(NERIX_KIND_LIST, nullptr, "Disconnected", TRUE));
    EXPECT_TRUE(setInt(NERIX_KIND_LIST, nullptr, "GetConnectedCount", 4));
    EXPECT_TRUE(setInt(NERIX_KIND_LIST, nullptr, "GetAutoScroll", 1));
    EXPECT_TRUE(setName(NERIX_KIND_LIST, nullptr, 3, 0, TRUE, "PC-3"));
    EXPECT_TRUE(setName(NERIX_KIND_LIST, nullptr, 4, 0, FALSE, nullptr));
    EXPECT_EQ("PC-表", DispGetText(d, NXLIST_ITEMNAME));
    CDispResult disconnected;
    ASSERT_EQ(S_OK, DispGet(d, NXLIST_DISCONNECTED, &disconnected));
    // Disconnected must come back as VT_BOOL, and GetConnectedCount below as VT_I2.
    EXPECT_EQ(VT_BOOL, disconnected.Value().vt);
    EXPECT_TRUE(disconnected.Bool());
    CDispResult connected;
    ASSERT_EQ(S_OK, DispCall(d, NXLIST_GETCONNECTEDCOUNT, {}, &connected));
    EXPECT_EQ(VT_I2, connected.Value().vt);
    EXPECT_EQ(4, connected.Short());
    EXPECT_TRUE(DispCallBool(d, NXLIST_GETAUTOSCROLL));
    // The out text is written only on success. The FALSE override for item 4 must leave it
    // unchanged.
    CString name = "unchanged";
    EXPECT_TRUE(DispCallBool(d, NXLIST_GETITEMNAME, {A::OutText(&name), A::Short(3), A::Short(0)}));
    EXPECT_EQ("PC-3", name);
    name = "unchanged";
    EXPECT_FALSE(DispCallBool(d, NXLIST_GETITEMNAME, {A::OutText(&name), A::Short(4), A::Short(0)}, TRUE));
    EXPECT_EQ("unchanged", name);

    // Viewer: RemoteName answered, OpenConnection forced to FALSE.
    CControlSitePtr viewer = Host(CLSID_NerixViewer, 1000, {0, 0, 100, 100});
    ASSERT_TRUE(viewer);
    // These overrides are set after hosting and apply at once. Clearing them restores the empty
    // remote name.
    setText(NERIX_KIND_VIEWER, nullptr, "RemoteName", "PC-A");
    setInt(NERIX_KIND_VIEWER, nullptr, "OpenConnection", FALSE);
    EXPECT_EQ("PC-A", DispGetText(viewer->GetDispatch(), NXVIEWER_REMOTENAME));
    EXPECT_FALSE(DispCallBool(viewer->GetDispatch(), NXVIEWER_OPENCONNECTION,
                              {A::Text("pc01"), A::Text(""), A::Text("0"), A::Bool(FALSE)}, TRUE));
    EXPECT_TRUE(NerixHook<PFN_NerixHookClearResults>("NerixHookClearResults")(NERIX_KIND_VIEWER, nullptr));
    EXPECT_EQ("", DispGetText(viewer->GetDispatch(), NXVIEWER_REMOTENAME, "?"));
}

// Both variables are set before hosting and removed right after the two calls. The DeleteAll call
// that follows must not reach the file, so the file holds exactly those two calls and their
// cancelled dialogs, one line each with a trailing newline.
TEST_F(ControlEvents, JournalFileAndUnattendedDialogsFromTheEnvironment) {
    std::string journal = TempFilePath("journal.txt");
    DeleteFileA(journal.c_str());
    SetEnvironmentVariableA(NERIX_ENV_JOURNAL, journal.c_str());
    SetEnvironmentVariableA(NERIX_ENV_NODIALOGS, "1");
    CControlSitePtr list = Host(CLSID_NerixList, 1008);
    ASSERT_TRUE(list);
    std::string prefix = Prefix(NERIX_KIND_LIST);
    EXPECT_FALSE(DispCallBool(list->GetDispatch(), NXLIST_OPENLIST, {A::Text(""), A::Bool(TRUE)}, TRUE));
    EXPECT_FALSE(DispCallBool(list->GetDispatch(), NXLIST_REMOTEPOWERON, {}, TRUE));
    SetEnvironmentVariableA(NERIX_ENV_JOURNAL, nullptr);
    SetEnvironmentVariableA(NERIX_ENV_NODIALOGS, nullptr);
    DispCall(list->GetDispatch(), NXLIST_DELETEALL); // not in the file any more
    EXPECT_EQ(prefix + "OpenList(\"\",TRUE)\n" + prefix + "[Open] cancel\n" + prefix + "RemotePowerOn()\n" + prefix +
                  "[PowerOn] cancel\n",
              ReadWholeFile(journal));
    DeleteFileA(journal.c_str());
}

} // namespace
