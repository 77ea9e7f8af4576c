#include "framework/Document.h"

#include <algorithm>

#include "framework/Frame.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"

CString FullPathName(const char* path) {
    std::wstring w = Widen(path);
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(sizeof(buf) / sizeof(buf[0])), buf, nullptr);
    if (n == 0 || n >= sizeof(buf) / sizeof(buf[0]))
        return CString(path);
    return Narrow(buf, static_cast<int>(n));
}

// --- CDocument -------------------------------------------------------------------------------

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
    int slash = m_strPathName.ReverseFind('\\');
    SetTitle(m_strPathName.Mid(slash + 1));
    if (addToRecent && GetApp())
        GetApp()->AddToRecentFileList(m_strPathName);
}

BOOL CDocument::SaveModified() { return TRUE; }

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

// --- CDocTemplate ----------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, std::function<CDocument*()> newDoc, std::function<CFrameWnd*()> newFrame,
                           std::function<CView*()> newView)
    : m_nIDResource(resourceId), m_newDoc(std::move(newDoc)), m_newFrame(std::move(newFrame)),
      m_newView(std::move(newView)) {
    LoadResString(resourceId, m_strDocStrings);
    m_hMenuShared = LoadMenuW(GetResourceHandle(), MAKEINTRESOURCEW(resourceId));
    m_hAccelTable = LoadAcceleratorsW(GetResourceHandle(), MAKEINTRESOURCEW(resourceId));
}

CDocTemplate::~CDocTemplate() {
    if (m_hMenuShared)
        DestroyMenu(m_hMenuShared);
}

BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
    out.Empty();
    int start = 0;
    for (int i = 0; i < static_cast<int>(index); ++i) {
        int next = m_strDocStrings.Find('\n', start);
        if (next < 0)
            return FALSE;
        start = next + 1;
    }
    int end = m_strDocStrings.Find('\n', start);
    out = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return TRUE;
}

void CDocTemplate::AddDocument(CDocument* doc) {
    m_docs.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
    if (doc->m_pDocTemplate == this)
        doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    CDocument* doc = m_newDoc ? m_newDoc() : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    CFrameWnd* frame = m_newFrame ? m_newFrame() : nullptr;
    if (!frame)
        return nullptr;
    CCreateContext context;
    context.m_newView = m_newView;
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = other;
    CWnd* mainWnd = GetApp() ? GetApp()->m_pMainWnd : nullptr;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, mainWnd, &context)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
    frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
    CString name;
    if (!GetDocString(name, fileNewName) || name.IsEmpty())
        name = LoadResString(61443);
    CString title;
    title.Format("%s%u", name.GetString(), ++m_nUntitledCount);
    doc->SetTitle(title);
}

CDocument* CDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE; // a failing frame must not take the document with it
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete doc;
        return nullptr;
    }
    if (!path) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            frame->DestroyFrame();
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(path)) {
            frame->DestroyFrame();
            return nullptr;
        }
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

CDocument* CDocTemplate::FindDocumentByPath(const char* path) const {
    CString full = FullPathName(path);
    for (CDocument* doc : m_docs) {
        if (!doc->GetPathName().IsEmpty() && doc->GetPathName().CompareNoCase(full) == 0)
            return doc;
    }
    return nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    std::vector<CDocument*> docs = m_docs;
    for (CDocument* doc : docs)
        doc->OnCloseDocument();
}

// --- CDocManager -----------------------------------------------------------------------------

CDocManager::~CDocManager() {
    for (CDocTemplate* t : m_templates)
        delete t;
}

void CDocManager::OnFileNew() {
    if (CDocTemplate* t = GetFirstTemplate())
        t->OpenDocumentFile(nullptr);
}

CDocument* CDocManager::OpenDocumentFile(const char* path) {
    if (!path || !*path)
        return nullptr;
    for (CDocTemplate* t : m_templates) {
        if (CDocument* doc = t->FindDocumentByPath(path)) {
            // Already open: bring its first view's frame forward.
            if (CView* view = doc->GetFirstView()) {
                if (CFrameWnd* frame = view->GetParentFrame()) {
                    if (CMDIChildWnd* child = dynamic_cast<CMDIChildWnd*>(frame))
                        child->MDIActivate();
                    else
                        frame->ShowWindow(SW_SHOW);
                }
            }
            return doc;
        }
    }
    CDocTemplate* t = GetFirstTemplate();
    return t ? t->OpenDocumentFile(path) : nullptr;
}

void CDocManager::CloseAllDocuments(BOOL endSession) {
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(endSession);
}

BOOL CDocManager::SaveAllModified() {
    for (CDocTemplate* t : m_templates)
        for (CDocument* doc : t->GetDocuments())
            if (!doc->SaveModified())
                return FALSE;
    return TRUE;
}

// --- CRecentFileList -------------------------------------------------------------------------

void CRecentFileList::Add(const char* path) {
    CString full = FullPathName(path);
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (m_files[i].CompareNoCase(full) == 0) {
            m_files.erase(m_files.begin() + static_cast<long>(i));
            break;
        }
    }
    m_files.insert(m_files.begin(), full);
    if (static_cast<int>(m_files.size()) > m_nSize)
        m_files.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetCount())
        m_files.erase(m_files.begin() + index);
}

void CRecentFileList::ReadList() {
    m_files.clear();
    CWinApp* app = GetApp();
    if (!app)
        return;
    for (int i = 1; i <= m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i);
        CString path = app->GetProfileString(m_strSection, entry);
        if (!path.IsEmpty())
            m_files.push_back(path);
    }
}

void CRecentFileList::WriteList() {
    CWinApp* app = GetApp();
    if (!app)
        return;
    for (int i = 1; i <= m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i);
        app->WriteProfileString(m_strSection, entry, i <= GetCount() ? m_files[static_cast<size_t>(i - 1)].GetString() : nullptr);
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* ui) {
    HMENU menu = ui->m_hMenu;
    if (!menu)
        return;
    const UINT first = ui->m_nID;
    // The placeholder's text, remembered the first time it is seen.
    if (m_strOriginalText.IsEmpty()) {
        wchar_t text[256] = {};
        if (GetMenuStringW(menu, first, text, 256, MF_BYCOMMAND) > 0)
            m_strOriginalText = Narrow(text);
    }
    // Remove the old entries, keep the position of the first.
    int position = -1;
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        UINT id = GetMenuItemID(menu, i);
        if (id >= first && id < first + static_cast<UINT>(m_nSize)) {
            position = i;
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
        }
    }
    if (position < 0)
        return;
    if (m_files.empty()) {
        InsertMenuW(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | MF_GRAYED, first,
                    Widen(m_strOriginalText).c_str());
        return;
    }
    for (size_t i = 0; i < m_files.size(); ++i) {
        CString path = m_files[i];
        path.Replace("&", "&&");
        CString text;
        text.Format("&%d %s", static_cast<int>(i + 1), path.GetString());
        InsertMenuW(menu, static_cast<UINT>(position) + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                    first + static_cast<UINT>(i), Widen(text).c_str());
    }
    ui->m_bEnableChanged = TRUE; // the items are set; no further enabling
}
