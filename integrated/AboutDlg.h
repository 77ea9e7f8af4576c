// The integrated tool's about box (template 100) and the topic numbers of its help file.
#pragma once
#include "framework/Dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    // Control 1002 shows the program file's version numbers.
    BOOL OnInitDialog() override;
};

// The help topic of a framework help request, chosen by the low 16 bits of its data word.
UINT NerixHelpTopic(DWORD_PTR data);
