// Documents, document templates and the document manager. A template makes a document, its
// frame and its view from factories and resource identifier (menu, accelerators, document
// string); the manager finds an open document by path before opening a new one.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/CmdTarget.h"
#include "framework/String.h"

class CView;
class CFrameWnd;
class CDocTemplate;
class CWnd;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char* path, BOOL addToRecent = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    virtual BOOL SaveModified();

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* path);
    // Closes every frame of the document, then deletes it (when auto-delete is set).
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // The framework's Close command (57602): the document goes with its windows.
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override;

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    // Renumbers the frames ("Title:1", "Title:2") and refreshes their captions.
    void UpdateFrameCounts();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;

protected:
    void OnFileClose();

private:
    std::vector<CView*> m_views;
    BOOL m_bClosing = FALSE;
};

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

class CDocManager {
public:
    ~CDocManager();
    void AddDocTemplate(CDocTemplate* docTemplate) { m_templates.push_back(docTemplate); }
    const std::vector<CDocTemplate*>& GetTemplates() const { return m_templates; }
    CDocTemplate* GetFirstTemplate() const { return m_templates.empty() ? nullptr : m_templates.front(); }
    void OnFileNew();
    // An open document of the same path is activated and returned; otherwise the first
    // template opens a new one.
    CDocument* OpenDocumentFile(const char* path);
    void CloseAllDocuments(BOOL endSession);
    BOOL SaveAllModified();

private:
    std::vector<CDocTemplate*> m_templates;
};

// The most recently used files, newest first, kept in the settings key.
class CRecentFileList {
public:
    CRecentFileList(const char* section, const char* entryFormat, int size)
        : m_strSection(section), m_strEntryFormat(entryFormat), m_nSize(size) {}
    void Add(const char* path);
    void Remove(int index);
    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    const CString& operator[](int index) const { return m_files[static_cast<size_t>(index)]; }
    void ReadList();
    void WriteList();
    // Replaces the menu item of the first entry (and the items after it) by the entries.
    void UpdateMenu(CCmdUI* ui);

private:
    CString m_strSection;
    CString m_strEntryFormat;
    int m_nSize;
    std::vector<CString> m_files;
    CString m_strOriginalText; // the placeholder item's text, shown greyed when the list is empty
};

// Full path of a file name (relative names are taken from the current folder).
CString FullPathName(const char* path);
