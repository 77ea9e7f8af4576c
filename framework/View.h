// Views: a child window of a frame that shows one document; the form view is a view made from
// a dialog template, so it can hold controls (ActiveX controls included).
#pragma once
#include <windows.h>

#include "framework/Dialog.h"
#include "framework/Wnd.h"

class CDocument;
class CFrameWnd;
struct CCreateContext;

class CView : public CWnd {
public:
    CView();
    ~CView() override;

    virtual BOOL Create(CWnd* parent, UINT id, CCreateContext* context);
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    void PostNcDestroy() override;

    // Called once after the view and its document are joined, before the frame is shown.
    virtual void OnInitialUpdate();
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    CDocument* GetDocument() const { return m_pDocument; }

    CDocument* m_pDocument = nullptr;

protected:
    friend class CDocument;
};

class CFormView : public CView {
public:
    explicit CFormView(UINT templateId) : m_nIDTemplate(templateId) {}

    BOOL Create(CWnd* parent, UINT id, CCreateContext* context) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnInitialUpdate() override;
    virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Resizes the parent frame so that its client area fits the form's template size.
    void ResizeParentToFit(BOOL shrinkOnly = TRUE);

    UINT m_nIDTemplate;

private:
    SIZE m_sizeTemplate = {0, 0};
};
