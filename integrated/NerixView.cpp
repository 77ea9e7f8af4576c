#include "integrated/NerixView.h"

#include "framework/Frame.h"
#include "resources/integrated/resource.h"

CNerixView::CNerixView() : CFormView(IDD_NERIX_FORM) {}

void CNerixView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    ResizeParentToFit(TRUE);
}

BOOL CNerixView::OpenRecord(const char*, const char*, int, int) { return FALSE; }
