// The tool text a tooltip asks for (TTN_GETDISPINFOA or W), answered from code-page-932 text
// for frames and dialogs alike.
#pragma once
#include <windows.h>
#include <commctrl.h>

// TRUE when hdr is a tool-text request. The answer is kept until the next one on this thread, so
// the text is never cut to the request's own small buffer.
BOOL IsToolTipTextRequest(const NMHDR* hdr);
void AnswerToolTipText(NMHDR* hdr, const char* text);
