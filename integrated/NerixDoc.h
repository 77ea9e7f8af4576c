// CNerixDoc: one remote-PC connection. It stores nothing: the viewer control of its view holds
// the connection.
#pragma once
#include "framework/Document.h"

class CNerixDoc : public CDocument {
public:
    BOOL OnOpenDocument(const char* path) override;
    // Hands a connection record to the first view; FALSE when there is none or it refuses.
    BOOL OpenRecord(const char* host, const char* password, int transport, int quality);
};
