// The list tool's about box (template 100).
#pragma once
#include "framework/Dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    // Centred on its owner; control 1002 shows the program file's version numbers.
    BOOL OnInitDialog() override;
};
