// The document manager: the application's templates; finds an open document by path before
// opening a new one.
#pragma once
#include <windows.h>

#include <vector>

class CDocTemplate;
class CDocument;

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
