// CNerixView: the form of one connection window. It forwards the connection commands to its
// viewer control, keeps the connected state the child frame enables commands by, and retitles
// its document when the control reports a connection.
#pragma once
#include "controls/Pallit.h"
#include "framework/View.h"

class CNerixView : public CFormView {
public:
    CNerixView();
    void DoDataExchange(CDataExchange* dx) override;
    void OnInitialUpdate() override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override;
    BOOL OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) override;

    // Hands a connection record to the control; its answer.
    BOOL OpenRecord(const char* host, const char* password, int transport, int quality);

    CString m_strSavedTitle;
    BOOL m_bConnected = 0;
    CPallit m_ctrl;

protected:
    void OnSave();
    void OnConnectNoPrompt();
    void OnConnect();
    void OnDisconnect();
    void OnInformation();
    void OnRemotePowerOn();
    void OnStatusChanged(DISPPARAMS* params);
    void OnDoubleClick(DISPPARAMS* params);
};
