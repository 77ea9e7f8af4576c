// Dialogs whose templates name ActiveX controls: the control is hosted and bound, and a
// control that cannot be created makes the dialog fail cleanly.
#include <gtest/gtest.h>
#include <windows.h>

#include "MessagePump.h"
#include "controls/Pallit.h"
#include "framework/ControlSite.h"
#include "framework/Dialog.h"
#include "framework/WinApp.h"

namespace {

// Dialog that binds item 1000 to a CPallit proxy during data exchange and records whether
// OnInitDialog ran.
class CViewerForm : public CDialog {
public:
    explicit CViewerForm(UINT id) : CDialog(id) {}
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1000, m_ctrl); }
    BOOL OnInitDialog() override {
        m_initialised = TRUE;
        return CDialog::OnInitDialog();
    }
    CPallit m_ctrl;
    BOOL m_initialised = FALSE;
};

// The callback gets the counter through LPARAM, increments it and returns TRUE so enumeration
// continues over every window.
int CountTopLevelWindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND, LPARAM p) -> BOOL {
            ++*reinterpret_cast<int*>(p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace

TEST(DialogHosting, TheTemplatesControlIsHostedAndBoundBeforeInitialisation) {
    ASSERT_TRUE(EnableControlContainer());
    CViewerForm form(300);
    ASSERT_TRUE(form.Create(300, nullptr)) << "is Nerix.ocx registered?";
    EXPECT_TRUE(form.m_initialised);
    // By the time Create returns, DDX has already bound the proxy to the hosted control's site and
    // window.
    ASSERT_NE(nullptr, form.m_ctrl.m_pCtrlSite);
    EXPECT_EQ(form.GetDlgItem(1000), form.m_ctrl.m_hWnd);
    EXPECT_TRUE(form.m_ctrl.Initialize(FALSE));
    form.DestroyWindow();
    // Destroying the dialog clears the proxy's site and window handle.
    EXPECT_EQ(nullptr, form.m_ctrl.m_pCtrlSite);
    EXPECT_EQ(nullptr, form.m_ctrl.m_hWnd);
}

TEST(DialogHosting, AControlThatCannotBeCreatedFailsTheDialogAndLeavesNothing) {
    ASSERT_TRUE(EnableControlContainer());
    // Pumping first lets windows pending from earlier work settle, so the before count is stable.
    PumpMessages();
    int before = CountTopLevelWindowsOfThisThread();
    CViewerForm modeless(301);
    // Template 301 fails both ways: Create returns false before initialisation, and DoModal
    // returns -1.
    EXPECT_FALSE(modeless.Create(301, nullptr));
    EXPECT_EQ(nullptr, modeless.m_hWnd);
    EXPECT_FALSE(modeless.m_initialised);
    CViewerForm modal(301);
    EXPECT_EQ(-1, modal.DoModal());
    PumpMessages();
    // No window of the failed dialogs may survive on this thread.
    EXPECT_EQ(before, CountTopLevelWindowsOfThisThread());
}
