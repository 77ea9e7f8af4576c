#include "framework/CmdTarget.h"

#include "framework/TextCodec.h"

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    return OnCommandTable(id, code, ui);
}

BOOL CCmdTarget::OnCommandTable(UINT, int, CCmdUI*) {
    return FALSE;
}

void CCmdUI::Enable(BOOL on) {
    m_bEnabled = on;
    m_bEnableChanged = TRUE;
    if (m_hMenu)
        EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void CCmdUI::SetCheck(int check) {
    m_nCheck = check;
    if (m_hMenu)
        CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const char* text) {
    if (!m_hMenu)
        return;
    std::wstring w = Widen(text);
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = &w[0];
    SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &mii);
}

void CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    m_bEnableChanged = FALSE;
    if (!target)
        return;
    if (target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this))
        return;
    if (!m_bEnableChanged && disableIfNoHandler)
        Enable(target->OnCmdMsg(m_nID, CN_QUERY_HANDLER, nullptr));
}
