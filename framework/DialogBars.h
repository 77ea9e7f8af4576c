// Control bars in windows that are not frames (dialogs): laying them out, and the wait cursor
// shown while a command runs.
#pragma once
#include <windows.h>

class CWnd;

// Lays out the visible control bars among parent's children whose identifiers lie in
// firstId..lastId (top-aligned bars first down from the top, bottom-aligned ones up from the
// bottom, each as high as it asks to be) and gives the rest of the client area to the child
// whose identifier is leftOverId, if there is one.
void RepositionBars(CWnd* parent, UINT firstId, UINT lastId, UINT leftOverId);

// Shows the wait cursor for its lifetime and puts back the cursor that was shown before.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_hPrevious; // a shared system or class cursor: never destroyed here
};
