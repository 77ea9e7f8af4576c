/*
 * Answers tooltip text requests in the character set each request uses, widening code page 932
 * text for the W form. The text is kept in this thread's strings, so the pointer handed back stays
 * valid until the next answer.
 */
#include "framework/ToolTipText.h"

#include <string>

#include "framework/TextCodec.h"

namespace {

thread_local std::string t_narrowTip;
thread_local std::wstring t_wideTip;

} // namespace

BOOL IsToolTipTextRequest(const NMHDR* hdr) {
    return hdr && (hdr->code == TTN_GETDISPINFOA || hdr->code == TTN_GETDISPINFOW);
}

void AnswerToolTipText(NMHDR* hdr, const char* text) {
    if (!IsToolTipTextRequest(hdr))
        return;
    if (hdr->code == TTN_GETDISPINFOW) {
        t_wideTip = Widen(text ? text : "");
        NMTTDISPINFOW* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
        info->lpszText = &t_wideTip[0];
        // A null hinst makes lpszText read as text, not as a resource ID.
        info->hinst = nullptr;
    } else {
        t_narrowTip = text ? text : "";
        NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(hdr);
        info->lpszText = &t_narrowTip[0];
        info->hinst = nullptr;
    }
}
