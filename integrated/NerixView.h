// CNerixView: the form of one connection window, holding the viewer control.
#pragma once
#include "framework/View.h"

class CNerixView : public CFormView {
public:
    CNerixView();
    void OnInitialUpdate() override;
    BOOL OpenRecord(const char* host, const char* password, int transport, int quality);

    CString m_strSavedTitle;
    BOOL m_bConnected = 0;
};
