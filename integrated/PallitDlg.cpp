/*
 * Dialog on the connection form's template; DDX binds IDC_VIEWER to m_ctrl.
 */
#include "integrated/PallitDlg.h"

#include "resources/integrated/resource.h"

CPallitDlg::CPallitDlg() : CDialog(IDD_NERIX_FORM) {}

void CPallitDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_VIEWER, m_ctrl);
}
