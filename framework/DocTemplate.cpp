/*
 * Builds documents with their frames and views from three factories. It also loads the menu,
 * accelerators and newline-separated document string under one resource identifier.
 * OpenDocumentFile runs document creation, frame creation (whose context carries the view
 * factory), new-or-open, then the initial frame update. It keeps the list of its documents, which
 * documents join and leave through AddDocument and RemoveDocument.
 */
#include "framework/DocTemplate.h"

#include <algorithm>

#include "framework/Document.h"
#include "framework/Frame.h"
#include "framework/MDIChildWnd.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"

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
    // The index counts newlines to skip. With "Title\nDoc\nNew" and fileNewName (2), two newlines
    // are passed and "New" is returned. Too few fields return FALSE with out left empty.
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
    // The main window, if any, becomes the frame's parent. A frame that fails to load is deleted
    // here and never returned.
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
    // The counter only grows. With name "Doc" the first untitled document is "Doc1" and the next
    // "Doc2", even after the first has closed.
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
    // No frame or view refers to the document yet, so it is deleted directly.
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
        // The full path and the title taken from it are set only once the open has succeeded.
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

CDocument* CDocTemplate::FindDocumentByPath(const char* path) const {
    // Paths are compared in full form and case-insensitively. Untitled documents, with an empty
    // path, never match.
    CString full = FullPathName(path);
    for (CDocument* doc : m_docs) {
        if (!doc->GetPathName().IsEmpty() && doc->GetPathName().CompareNoCase(full) == 0)
            return doc;
    }
    return nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Iterates a copy because closing a document can remove it from m_docs while the loop runs.
    std::vector<CDocument*> docs = m_docs;
    for (CDocument* doc : docs)
        doc->OnCloseDocument();
}
