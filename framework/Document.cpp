/*
 * Holds a document's views and title, and closes it by destroying every frame that shows it.
 * Closing and view removal call into each other, guarded by m_bClosing and m_bAutoDelete so that
 * the document is deleted at most once and only after its frames are gone. FullPathName normalises
 * paths for storing and for comparing.
 */
#include "framework/Document.h"

#include <algorithm>

#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/MDIChildWnd.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"

CString FullPathName(const char* path) {
    std::wstring w = Widen(path);
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(sizeof(buf) / sizeof(buf[0])), buf, nullptr);
    // Zero means failure, and a value at least the buffer size is the length the path would need.
    // In both cases the path is returned as given.
    if (n == 0 || n >= sizeof(buf) / sizeof(buf[0]))
        return CString(path);
    return Narrow(buf, static_cast<int>(n));
}

CDocument::~CDocument() {
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) {
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::SetPathName(const char* path, BOOL addToRecent) {
    m_strPathName = FullPathName(path);
    // With no backslash ReverseFind gives -1, so Mid(0) makes the whole path the title.
    int slash = m_strPathName.ReverseFind('\\');
    SetTitle(m_strPathName.Mid(slash + 1));
    if (addToRecent && GetApp())
        GetApp()->AddToRecentFileList(m_strPathName);
}

BOOL CDocument::SaveModified() {
    return TRUE;
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*) {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying the frames removes views, and removing the last view would call back here; the
    // flag stops that re-entry.
    if (m_bClosing)
        return;
    m_bClosing = TRUE;
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // destroying the frames must not delete the document under us
    // Each frame of the document once (several views may share a frame).
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_views) {
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    for (CFrameWnd* frame : frames) {
        if (CMDIChildWnd* child = dynamic_cast<CMDIChildWnd*>(frame))
            child->MDIDestroy();
        else
            frame->DestroyWindow();
    }
    DeleteContents();
    m_bAutoDelete = autoDelete;
    m_bClosing = FALSE;
    // Deleting is the last step, after every member use. Callers must not touch the document once
    // this may have run.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::OnCommandTable(UINT id, int code, CCmdUI* ui) {
    static const CommandEntry<CDocument> table[] = {
        Command(ID_FILE_CLOSE, &CDocument::OnFileClose),
    };
    if (DispatchCommand(this, table, id, code, ui))
        return TRUE;
    return CCmdTarget::OnCommandTable(id, code, ui);
}

void CDocument::OnFileClose() {
    if (!SaveModified())
        return;
    OnCloseDocument(); // may delete this
}

void CDocument::AddView(CView* view) {
    m_views.push_back(view);
    view->m_pDocument = this;
    UpdateFrameCounts();
}

void CDocument::RemoveView(CView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    view->m_pDocument = nullptr;
    UpdateFrameCounts();
    // The document goes with its last view.
    if (m_views.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

void CDocument::UpdateFrameCounts() {
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_views) {
        // Views without a live window are left out of the frame count.
        if (!view->m_hWnd || !::IsWindow(view->m_hWnd))
            continue;
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    int n = 1;
    for (CFrameWnd* frame : frames)
        frame->m_nWindow = frames.size() > 1 ? n++ : 0;
    for (CFrameWnd* frame : frames)
        frame->OnUpdateFrameTitle(TRUE);
}
