#include "integrated/NerixDoc.h"

#include "integrated/NerixView.h"

BOOL CNerixDoc::OnOpenDocument(const char*) {
    // The list file is read by the application, record by record; the document reads nothing.
    return TRUE;
}

BOOL CNerixDoc::OpenRecord(const char* host, const char* password, int transport, int quality) {
    CNerixView* view = dynamic_cast<CNerixView*>(GetFirstView());
    return view ? view->OpenRecord(host, password, transport, quality) : FALSE;
}
