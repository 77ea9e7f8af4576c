// A document: the data of one file, shown by one or more views in frames; made by its template.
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

// Full path of a file name (relative names are taken from the current folder).
CString FullPathName(const char* path);
