/*
 * Hosts one viewer control in a form view bound through DDX to IDC_VIEWER. Connection commands
 * from the table are forwarded to the control, gated by m_bConnected, except remote power-on.
 * Control events arrive through OnControlEvent: status changes set m_bConnected and swap the
 * document title, and double-clicks go back to the control. OpenRecord is how a connection-list
 * record reaches the control.
 */
#include "integrated/NerixView.h"

#include <olectl.h>

#include "component/NerixIds.h"
#include "framework/Document.h"
#include "framework/Frame.h"
#include "resources/integrated/resource.h"

CNerixView::CNerixView() : CFormView(IDD_NERIX_FORM) {}

void CNerixView::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, IDC_VIEWER, m_ctrl);
}

void CNerixView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    // Runs after the base initial update, once DDX has bound m_ctrl.
    m_ctrl.Initialize(FALSE);
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    // The frame's layout is recalculated first, so the frame is sized to the form around the
    // current bars.
    ResizeParentToFit(TRUE);
}

BOOL CNerixView::OpenRecord(const char* host, const char* password, int transport, int quality) {
    CString qualityText;
    // Quality is passed as decimal text (3 gives "3"), and any nonzero transport becomes true.
    qualityText.Format("%d", quality);
    return m_ctrl.OpenConnection(host, password, qualityText, transport != 0);
}

BOOL CNerixView::OnCommandTable(UINT id, int code, CCmdUI* ui) {
    static const CommandEntry<CNerixView> table[] = {
        Command(ID_PALLIT_SAVE, &CNerixView::OnSave),
        Command(ID_PALLIT_CONNECT_NOPROMPT, &CNerixView::OnConnectNoPrompt),
        Command(ID_PALLIT_CONNECT, &CNerixView::OnConnect),
        Command(ID_PALLIT_DISCONNECT, &CNerixView::OnDisconnect),
        Command(ID_PALLIT_INFORMATION, &CNerixView::OnInformation),
        Command(ID_REMOTE_POWER_ON, &CNerixView::OnRemotePowerOn),
    };
    if (DispatchCommand(this, table, id, code, ui))
        return TRUE;
    return CFormView::OnCommandTable(id, code, ui);
}

// Commands that do not fit the connected state do nothing.
void CNerixView::OnSave() {
    if (m_bConnected)
        m_ctrl.SaveConnection("", TRUE);
}

void CNerixView::OnConnectNoPrompt() {
    if (!m_bConnected)
        m_ctrl.Connect(FALSE);
}

void CNerixView::OnConnect() {
    if (!m_bConnected)
        m_ctrl.Connect(TRUE);
}

void CNerixView::OnDisconnect() {
    if (m_bConnected)
        m_ctrl.Disconnect();
}

void CNerixView::OnInformation() {
    if (m_bConnected)
        m_ctrl.ShowInformation();
}

void CNerixView::OnRemotePowerOn() {
    // Not gated by the connected state, unlike the other commands.
    m_ctrl.RemotePowerOn();
}

BOOL CNerixView::OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) {
    static const EventEntry<CNerixView> events[] = {
        {IDC_VIEWER, NXEVENT_STATUSCHANGED, &CNerixView::OnStatusChanged},
        {IDC_VIEWER, DISPID_DBLCLICK, &CNerixView::OnDoubleClick},
    };
    // The base class sees only events the table did not handle.
    return DispatchEvent(this, events, controlId, dispid, params) ||
           CFormView::OnControlEvent(controlId, dispid, params);
}

void CNerixView::OnStatusChanged(DISPPARAMS* params) {
    // Argument 0 carries the new state as a long.
    switch (EventArgLong(params, 0)) {
    case NXVIEWER_CONNECTED: {
        CString title;
        // The new title is the remote name after a space: "PC1" gives " PC1".
        title.Format(" %s", m_ctrl.GetRemoteName().GetString());
        if (CDocument* doc = GetDocument()) {
            // The current title is kept so that a disconnect can restore it.
            m_strSavedTitle = doc->GetTitle();
            doc->SetTitle(title);
        }
        m_bConnected = 1;
        break;
    }
    case NXVIEWER_DISCONNECTED:
        if (CDocument* doc = GetDocument())
            doc->SetTitle(m_strSavedTitle);
        m_bConnected = 0;
        break;
    // An ended session only clears the flag; the title is left as it is.
    case NXVIEWER_ENDED:
        m_bConnected = 0;
        break;
    default:
        break;
    }
}

void CNerixView::OnDoubleClick(DISPPARAMS*) {
    m_ctrl.DoubleClickAction();
}
