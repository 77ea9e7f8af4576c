// CPallitDlg: an invisible holder of a viewer control, for the remote power-on when no
// connection window is open.
#pragma once
#include "controls/Pallit.h"
#include "framework/Dialog.h"

class CPallitDlg : public CDialog {
public:
    CPallitDlg();
    void DoDataExchange(CDataExchange* dx) override;
    CPallit m_ctrl;
};
