/*
 * Keeps the application's document templates, which it deletes on destruction, and forwards file
 * commands to them. A new file goes to the first template, while an open first looks for the same
 * path among every template's documents.
 */
#include "framework/DocManager.h"

#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/Frame.h"
#include "framework/MDIChildWnd.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"

CDocManager::~CDocManager() {
    for (CDocTemplate* t : m_templates)
        delete t;
}

void CDocManager::OnFileNew() {
    if (CDocTemplate* t = GetFirstTemplate())
        t->OpenDocumentFile(nullptr);
}

CDocument* CDocManager::OpenDocumentFile(const char* path) {
    // A null or empty path opens nothing; an untitled document comes from OnFileNew instead.
    if (!path || !*path)
        return nullptr;
    for (CDocTemplate* t : m_templates) {
        if (CDocument* doc = t->FindDocumentByPath(path)) {
            // Already open: bring its first view's frame forward.
            if (CView* view = doc->GetFirstView()) {
                if (CFrameWnd* frame = view->GetParentFrame()) {
                    // An MDI child is activated within its frame window; any other frame is only
                    // shown.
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
