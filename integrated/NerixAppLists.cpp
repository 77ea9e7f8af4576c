// CNerixApp: opening connection lists, the about box and the help entry point.
#include "integrated/NerixApp.h"

#include "framework/DocManager.h"
#include "framework/Document.h"
#include "framework/DocTemplate.h"
#include "integrated/AboutDlg.h"
#include "integrated/ConnectionFile.h"
#include "integrated/NerixDoc.h"
#include "sysutil/Help.h"

// Record by record: an empty host is skipped, and a document whose record is refused is closed
// again. The loop ends when ReadRecord fails. When the first record fails, result stays null, so
// the next record again gets the list's own document.
CDocument* CNerixApp::OpenConnectionList(const char* path, BOOL prompt) {
    CConnectionFile file;
    CString host, password;
    int transport = 0, quality = 3;
    CDocument* result = nullptr;

    // No document manager or template: nothing is opened and the file is not touched.
    CDocTemplate* docTemplate = m_pDocManager ? m_pDocManager->GetFirstTemplate() : nullptr;
    if (!docTemplate)
        return nullptr;
    if (!file.OpenFile(path, 1, prompt))
        return nullptr;
    while (file.ReadRecord(host, password, transport, quality)) {
        if (host.IsEmpty())
            continue;
        // The first record that opens gets the list file's own document, the others new ones.
        CDocument* doc =
            result ? docTemplate->OpenDocumentFile(nullptr) : m_pDocManager->OpenDocumentFile(file.GetPath());
        if (!doc)
            continue;
        CNerixDoc* nerixDoc = dynamic_cast<CNerixDoc*>(doc);
        if (!nerixDoc || !nerixDoc->OpenRecord(host, password, transport, quality))
            doc->OnCloseDocument();
        else if (!result)
            result = doc;
    }
    file.CloseFile();
    return result;
}

void CNerixApp::OnAppAbout() {
    CAboutDlg dlg;
    dlg.DoModal();
}

void CNerixApp::WinHelp(DWORD_PTR data, UINT command) {
    if (command == HELP_CONTEXT)
        ShowHelp(nullptr, kHelpFileName, HELP_CONTEXT, NerixHelpTopic(data));
    else if (command == HELP_FINDER)
        ShowHelp(nullptr, kHelpFileName, HELP_FINDER, 0);
}
