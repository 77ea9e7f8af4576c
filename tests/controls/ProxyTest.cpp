// The control proxies: every operation reaches its control with its arguments, results come back.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ComponentJournal.h"
#include "component/NerixHooks.h"
#include "component/NerixIds.h"
#include "controls/Pallit.h"
#include "controls/PallitList.h"
#include "framework/ControlSite.h"
#include "framework/WinApp.h"

namespace {

// The calls without the control's name ("List#2 ").
std::vector<std::string> Calls() {
    // Everything up to and including the first space is dropped, so "List#2 Connect(TRUE,-1,-1)"
    // becomes "Connect(TRUE,-1,-1)"; a line without a space wraps npos+1 to 0 and stays whole.
    std::vector<std::string> calls;
    for (const std::string& line : JournalCalls())
        calls.push_back(line.substr(line.find(' ') + 1));
    return calls;
}

// A plain window that hosts one control and binds it to a proxy.
class ProxyHost : public ::testing::Test {
protected:
    void SetUp() override {
        // The container is enabled before the host window is created so the window can host
        // controls.
        ASSERT_TRUE(EnableControlContainer());
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override {
        if (auto reset = NerixHook<PFN_NerixHookReset>("NerixHookReset"))
            reset();
        m_host.DestroyWindow();
    }
    // Creates the control through the host's container, subclasses its window onto the proxy and
    // gives the proxy the site, so proxy calls reach this control.
    void Bind(CWnd& proxy, REFCLSID clsid, UINT id) {
        RECT rc = {0, 0, 300, 200};
        CControlSite* site = m_host.GetControlContainer()->CreateControl(clsid, id, rc, WS_VISIBLE);
        ASSERT_NE(nullptr, site) << "is Nerix.ocx registered?";
        proxy.SubclassWindow(site->GetControlWindow());
        proxy.m_pCtrlSite = site;
        NerixHook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog")("*", nullptr);
        // Cleared last so entries left by creation and the answer hook do not show in the test's
        // calls.
        ClearJournal();
    }
    CWnd m_host;
};

} // namespace

TEST_F(ProxyHost, EveryViewerOperationReachesTheControl) {
    CPallit viewer;
    Bind(viewer, CLSID_NerixViewer, 1000);
    // The non-ASCII host name checks that text reaches the control unchanged.
    EXPECT_TRUE(viewer.OpenConnection("pc表", "pw", "2", TRUE));
    EXPECT_FALSE(viewer.OpenConnection("", "", "3", FALSE));
    viewer.Connect(FALSE);
    viewer.Disconnect();
    viewer.ShowInformation();
    viewer.DoubleClickAction();
    viewer.Initialize(FALSE);
    viewer.SaveConnection("", TRUE);
    viewer.RemotePowerOn();
    // A property getter is journalled by its name alone ("RemoteName"), not as a call.
    NerixHook<PFN_NerixHookSetResultText>("NerixHookSetResultText")(NERIX_KIND_VIEWER, viewer.m_hWnd, "RemoteName",
                                                                    "PC-A");
    EXPECT_EQ(CString("PC-A"), viewer.GetRemoteName());
    EXPECT_EQ(
        (std::vector<std::string>{"OpenConnection(\"pc表\",\"pw\",\"2\",TRUE)", "OpenConnection(\"\",\"\",\"3\",FALSE)",
                                  "Connect(FALSE)", "Disconnect()", "ShowInformation()", "DoubleClickAction()",
                                  "Initialize(FALSE)", "SaveConnection(\"\",TRUE)", "RemotePowerOn()", "RemoteName"}),
        Calls());
}

// One row per list operation: the call, the journal line it leaves, and for a getter the result
// the control is told to give, which the proxy must hand back unchanged.
struct ListCase {
    // Rows with a null operation tell the control nothing; their lambdas return 0 through the
    // comma operator, matching told 0, so only their journal line is really checked.
    const char* operation; // as the control's result hook names it; null: nothing to tell
    LONG told;
    std::function<LONG(CPallitList&)> call;
    const char* journal;
};

TEST_F(ProxyHost, EveryListOperationReachesTheControlAndItsResultComesBack) {
    CPallitList list;
    Bind(list, CLSID_NerixList, 1008);
    auto setInt = NerixHook<PFN_NerixHookSetResultInt>("NerixHookSetResultInt");
    const ListCase cases[] = {
        {"Disconnected", TRUE, [](CPallitList& l) { return LONG(l.GetDisconnected()); }, "Disconnected"},
        {nullptr, 0, [](CPallitList& l) { return l.ConnectAll(), 0L; }, "ConnectAll()"},
        {"Connect", TRUE, [](CPallitList& l) { return LONG(l.Connect(TRUE, -1, -1)); }, "Connect(TRUE,-1,-1)"},
        {nullptr, 0, [](CPallitList& l) { return l.Disconnect(3, 1), 0L; }, "Disconnect(3,1)"},
        {nullptr, 0, [](CPallitList& l) { return l.DisconnectAll(), 0L; }, "DisconnectAll()"},
        {nullptr, 0, [](CPallitList& l) { return l.DeleteItem(-1, -1), 0L; }, "DeleteItem(-1,-1)"},
        {nullptr, 0, [](CPallitList& l) { return l.DeleteAll(), 0L; }, "DeleteAll()"},
        {nullptr, 0, [](CPallitList& l) { return l.ShowInformation(-1, -1), 0L; }, "ShowInformation(-1,-1)"},
        {"RemoteControl", TRUE, [](CPallitList& l) { return LONG(l.RemoteControl(-1, -1)); }, "RemoteControl(-1,-1)"},
        {"SetAutoScroll", TRUE, [](CPallitList& l) { return LONG(l.SetAutoScroll(TRUE)); }, "SetAutoScroll(TRUE)"},
        {"SetToolBarShown", TRUE, [](CPallitList& l) { return LONG(l.SetToolBarShown(FALSE)); },
         "SetToolBarShown(FALSE)"},
        {"SetInitialFlag", TRUE, [](CPallitList& l) { return LONG(l.SetInitialFlag(FALSE)); }, "SetInitialFlag(FALSE)"},
        {"SaveItem", TRUE, [](CPallitList& l) { return LONG(l.SaveItem("Office-pc01.nxp", TRUE, -1, -1)); },
         "SaveItem(\"Office-pc01.nxp\",TRUE,-1,-1)"},
        {"SaveAll", TRUE, [](CPallitList& l) { return LONG(l.SaveAll(nullptr, TRUE)); }, "SaveAll(\"\",TRUE)"},
        {"OpenList", TRUE, [](CPallitList& l) { return LONG(l.OpenList(nullptr, TRUE)); }, "OpenList(\"\",TRUE)"},
        {"GetAutoScroll", TRUE, [](CPallitList& l) { return LONG(l.GetAutoScroll()); }, "GetAutoScroll()"},
        {"GetItemCount", 5, [](CPallitList& l) { return LONG(l.GetItemCount()); }, "GetItemCount()"},
        {"GetConnectedCount", 3, [](CPallitList& l) { return LONG(l.GetConnectedCount()); }, "GetConnectedCount()"},
        {"SetFullScreen", TRUE, [](CPallitList& l) { return LONG(l.SetFullScreen(FALSE)); }, "SetFullScreen(FALSE)"},
        {"GetFullScreen", TRUE, [](CPallitList& l) { return LONG(l.GetFullScreen()); }, "GetFullScreen()"},
        {"RemotePowerOn", TRUE, [](CPallitList& l) { return LONG(l.RemotePowerOn()); }, "RemotePowerOn()"},
    };
    // The journal is cleared for each row, so every operation must leave exactly one line.
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.journal);
        ClearJournal();
        // The result hook is primed before the call, so the proxy's return value can be compared
        // with told, e.g. 5 for GetItemCount.
        if (c.operation) {
            ASSERT_TRUE(setInt(NERIX_KIND_LIST, list.m_hWnd, c.operation, c.told));
        }
        EXPECT_EQ(c.told, c.call(list));
        EXPECT_EQ(std::vector<std::string>{c.journal}, Calls());
    }

    // The two text results.
    ClearJournal();
    // Without arguments GetItemName reads the ItemName property; with an output pointer it is an
    // indexed call, journalled as "GetItemName(out,2,0)".
    NerixHook<PFN_NerixHookSetResultText>("NerixHookSetResultText")(NERIX_KIND_LIST, list.m_hWnd, "ItemName", "PC-表");
    EXPECT_EQ(CString("PC-表"), list.GetItemName());
    NerixHook<PFN_NerixHookSetItemName>("NerixHookSetItemName")(NERIX_KIND_LIST, list.m_hWnd, 2, 0, TRUE, "PC-B");
    CString name;
    EXPECT_TRUE(list.GetItemName(&name, 2, 0));
    EXPECT_EQ(CString("PC-B"), name);
    EXPECT_EQ((std::vector<std::string>{"ItemName", "GetItemName(out,2,0)"}), Calls());
}

TEST_F(ProxyHost, AProxyWithoutAControlAnswersItsFallbacks) {
    // These proxies are never bound, so no call can reach a control and each answers its fallback.
    CPallitList list;
    CPallit viewer;
    EXPECT_FALSE(viewer.OpenConnection("pc01", "", "0", FALSE));
    EXPECT_EQ(CString(), viewer.GetRemoteName());
    CString name("unchanged");
    // The output string keeps its previous text when no control answers.
    EXPECT_FALSE(list.GetItemName(&name, 0, 0));
    EXPECT_EQ(CString("unchanged"), name);
    EXPECT_EQ(0, list.GetItemCount());
}
