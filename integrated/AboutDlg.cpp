#include "integrated/AboutDlg.h"

#include "resources/integrated/resource.h"
#include "sysutil/VersionInfo.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_MODULE_VERSION, ModuleVersionText());
    return TRUE;
}

UINT NerixHelpTopic(DWORD_PTR data) {
    struct Range {
        UINT first, last, topic;
    };
    static const Range table[] = {
        {129, 129, 4},      // the document window
        {32771, 32775, 91}, // connection commands
        {32900, 32900, 91}, // remote power-on
        {57600, 57602, 91}, // new, open, close
        {57616, 57631, 91}, // recent files
        {57648, 57651, 93}, // window commands
        {57664, 57664, 94}, // about
        {57667, 57667, 94}, // help contents
        {59392, 59393, 92}, // toolbar and status-bar toggles
    };
    UINT id = LOWORD(data);
    for (const Range& r : table)
        if (id >= r.first && id <= r.last)
            return r.topic;
    return 73;
}
