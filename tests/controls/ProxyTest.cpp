// The control proxies: every operation reaches its control with its arguments, results come back.
#include <gtest/gtest.h>
#include <windows.h>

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
    std::vector<std::string> calls;
    for (const std::string& line : JournalCalls())
        calls.push_back(line.substr(line.find(' ') + 1));
    return calls;
}

// A plain window that hosts one control and binds it to a proxy.
class ProxyHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnableControlContainer());
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override {
        if (auto reset = NerixHook<PFN_NerixHookReset>("NerixHookReset"))
            reset();
        m_host.DestroyWindow();
    }
    void Bind(CWnd& proxy, REFCLSID clsid, UINT id) {
        RECT rc = {0, 0, 300, 200};
        CControlSite* site = m_host.GetControlContainer()->CreateControl(clsid, id, rc, WS_VISIBLE);
        ASSERT_NE(nullptr, site) << "is Nerix.ocx registered?";
        proxy.SubclassWindow(site->GetControlWindow());
        proxy.m_pCtrlSite = site;
        NerixHook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog")("*", nullptr);
        ClearJournal();
    }
    CWnd m_host;
};

} // namespace

TEST_F(ProxyHost, EveryViewerOperationReachesTheControl) {
    CPallit viewer;
    Bind(viewer, CLSID_NerixViewer, 1000);
    EXPECT_TRUE(viewer.OpenConnection("pc表", "pw", "2", TRUE));
    EXPECT_FALSE(viewer.OpenConnection("", "", "3", FALSE));
    viewer.Connect(FALSE);
    viewer.Disconnect();
    viewer.ShowInformation();
    viewer.DoubleClickAction();
    viewer.Initialize(FALSE);
    viewer.SaveConnection("", TRUE);
    viewer.RemotePowerOn();
    NerixHook<PFN_NerixHookSetResultText>("NerixHookSetResultText")(NERIX_KIND_VIEWER, viewer.m_hWnd, "RemoteName",
                                                                    "PC-A");
    EXPECT_EQ(CString("PC-A"), viewer.GetRemoteName());
    EXPECT_EQ((std::vector<std::string>{
                  "OpenConnection(\"pc表\",\"pw\",\"2\",TRUE)", "OpenConnection(\"\",\"\",\"3\",FALSE)", "Connect(FALSE)",
                  "Disconnect()", "ShowInformation()", "DoubleClickAction()", "Initialize(FALSE)",
                  "SaveConnection(\"\",TRUE)", "RemotePowerOn()", "RemoteName"}),
              Calls());
}

TEST_F(ProxyHost, EveryListOperationReachesTheControl) {
    CPallitList list;
    Bind(list, CLSID_NerixList, 1008);
    auto setInt = NerixHook<PFN_NerixHookSetResultInt>("NerixHookSetResultInt");
    setInt(NERIX_KIND_LIST, list.m_hWnd, "GetItemCount", 5);
    setInt(NERIX_KIND_LIST, list.m_hWnd, "GetConnectedCount", 3);
    NerixHook<PFN_NerixHookSetItemName>("NerixHookSetItemName")(NERIX_KIND_LIST, list.m_hWnd, 2, 0, TRUE, "PC-B");

    list.GetItemName();
    list.GetDisconnected();
    list.ConnectAll();
    list.Connect(TRUE, -1, -1);
    list.Disconnect(-1, -1);
    list.DisconnectAll();
    list.DeleteItem(-1, -1);
    list.DeleteAll();
    list.ShowInformation(-1, -1);
    list.RemoteControl(-1, -1);
    list.SetAutoScroll(TRUE);
    list.SetToolBarShown(FALSE);
    list.SetInitialFlag(FALSE);
    list.SaveItem("Office-pc01.nxp", TRUE, -1, -1);
    list.SaveAll(nullptr, TRUE);
    list.OpenList(nullptr, TRUE);
    list.GetAutoScroll();
    CString name;
    EXPECT_TRUE(list.GetItemName(&name, 2, 0));
    EXPECT_EQ(CString("PC-B"), name);
    EXPECT_EQ(5, list.GetItemCount());
    EXPECT_EQ(3, list.GetConnectedCount());
    list.SetFullScreen(FALSE);
    list.GetFullScreen();
    list.RemotePowerOn();
    EXPECT_EQ((std::vector<std::string>{
                  "ItemName", "Disconnected", "ConnectAll()", "Connect(TRUE,-1,-1)", "Disconnect(-1,-1)",
                  "DisconnectAll()", "DeleteItem(-1,-1)", "DeleteAll()", "ShowInformation(-1,-1)",
                  "RemoteControl(-1,-1)", "SetAutoScroll(TRUE)", "SetToolBarShown(FALSE)", "SetInitialFlag(FALSE)",
                  "SaveItem(\"Office-pc01.nxp\",TRUE,-1,-1)", "SaveAll(\"\",TRUE)", "OpenList(\"\",TRUE)",
                  "GetAutoScroll()", "GetItemName(out,2,0)", "GetItemCount()", "GetConnectedCount()",
                  "SetFullScreen(FALSE)", "GetFullScreen()", "RemotePowerOn()"}),
              Calls());
}

TEST_F(ProxyHost, AProxyWithoutAControlAnswersItsFallbacks) {
    CPallitList list;
    CPallit viewer;
    EXPECT_FALSE(viewer.OpenConnection("pc01", "", "0", FALSE));
    EXPECT_EQ(CString(), viewer.GetRemoteName());
    CString name("unchanged");
    EXPECT_FALSE(list.GetItemName(&name, 0, 0));
    EXPECT_EQ(CString("unchanged"), name);
    EXPECT_EQ(0, list.GetItemCount());
}
