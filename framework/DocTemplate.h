// A document template makes a document, its frame and its view from factories and one resource
// identifier (menu, accelerators, document string).
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/CmdTarget.h"
#include "framework/String.h"

class CView;
class CFrameWnd;
class CDocument;
class CDocTemplate;

// What a new frame needs to create its view.
struct CCreateContext {
    std::function<CView*()> m_newView;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CDocTemplate(UINT resourceId, std::function<CDocument*()> newDoc, std::function<CFrameWnd*()> newFrame,
                 std::function<CView*()> newView);
    ~CDocTemplate() override;

    BOOL GetDocString(CString& out, DocStringIndex index) const;
    UINT GetResourceId() const { return m_nIDResource; }
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;

    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    // Null path: a new untitled document. Returns null on failure, leaving nothing behind.
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* doc);

    void AddDocument(CDocument* doc);
    void RemoveDocument(CDocument* doc);
    const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
    CDocument* FindDocumentByPath(const char* path) const;
    void CloseAllDocuments(BOOL endSession);

private:
    UINT m_nIDResource;
    CString m_strDocStrings;
    std::function<CDocument*()> m_newDoc;
    std::function<CFrameWnd*()> m_newFrame;
    std::function<CView*()> m_newView;
    std::vector<CDocument*> m_docs;
    UINT m_nUntitledCount = 0;
};
