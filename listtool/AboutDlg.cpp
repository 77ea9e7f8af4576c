/*
 * About box, centred by CenterWindow, showing ModuleVersionText in IDC_MODULE_VERSION at
 * initialisation.
 */
#include "listtool/AboutDlg.h"

#include "resources/listtool/resource.h"
#include "sysutil/VersionInfo.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    SetDlgItemText(IDC_MODULE_VERSION, ModuleVersionText());
    return TRUE;
}
