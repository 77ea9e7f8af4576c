/*
 * Keeps recent files as full paths, newest first and at most m_nSize long. ReadList and WriteList
 * move the list to and from the application's profile under names made by EntryName. UpdateMenu
 * rebuilds the menu items from it, with ids counted up from the placeholder's.
 */
#include "framework/RecentFileList.h"

#include <algorithm>

#include "framework/Document.h"
#include "framework/Frame.h"
#include "framework/MDIChildWnd.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"
#include "framework/View.h"
#include "framework/WinApp.h"

void CRecentFileList::Add(const char* path) {
    CString full = FullPathName(path);
    // Paths equal apart from ASCII case are one entry: the older one is dropped before the new one
    // goes on top. With size 4 and [a,b,c,d], adding c gives [c,a,b,d]; adding e then gives
    // [e,c,a,b].
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (m_files[i].CompareNoCase(full) == 0) {
            m_files.erase(m_files.begin() + static_cast<long>(i));
            break;
        }
    }
    m_files.insert(m_files.begin(), full);
    if (static_cast<int>(m_files.size()) > m_nSize)
        m_files.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetCount())
        m_files.erase(m_files.begin() + index);
}

CString CRecentFileList::EntryName(int index) const {
    CString entry;
    entry.Format(m_strEntryFormat.GetString(), index);
    return entry;
}

void CRecentFileList::ReadList() {
    m_files.clear();
    CWinApp* app = GetApp();
    if (!app)
        return;
    // Empty values are skipped, so gaps in the stored numbering close up.
    for (int i = 1; i <= m_nSize; ++i) {
        CString path = app->GetProfileString(m_strSection, EntryName(i));
        if (!path.IsEmpty())
            m_files.push_back(path);
    }
}

void CRecentFileList::WriteList() {
    CWinApp* app = GetApp();
    if (!app)
        return;
    for (int i = 1; i <= m_nSize; ++i) {
        // Every slot up to m_nSize is written; slots past the count get a null value.
        app->WriteProfileString(m_strSection, EntryName(i),
                                i <= GetCount() ? m_files[static_cast<size_t>(i - 1)].GetString() : nullptr);
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* ui) {
    HMENU menu = ui->m_hMenu;
    if (!menu)
        return;
    const UINT first = ui->m_nID;
    // The placeholder's text, remembered the first time it is seen.
    if (m_strOriginalText.IsEmpty()) {
        wchar_t text[256] = {};
        if (GetMenuStringW(menu, first, text, 256, MF_BYCOMMAND) > 0)
            m_strOriginalText = Narrow(text);
    }
    // Remove the old entries, keep the position of the first.
    int position = -1;
    // Deleting from the last position down keeps the positions of the items not yet visited valid.
    // position ends as the lowest position removed.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        UINT id = GetMenuItemID(menu, i);
        if (id >= first && id < first + static_cast<UINT>(m_nSize)) {
            position = i;
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
        }
    }
    if (position < 0)
        return;
    if (m_files.empty()) {
        InsertMenuW(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | MF_GRAYED, first,
                    Widen(m_strOriginalText).c_str());
        return;
    }
    for (size_t i = 0; i < m_files.size(); ++i) {
        CString path = m_files[i];
        // A doubled ampersand shows as a literal one, so only the "&1", "&2" prefix acts as a
        // mnemonic.
        path.Replace("&", "&&");
        CString text;
        text.Format("&%d %s", static_cast<int>(i + 1), path.GetString());
        InsertMenuW(menu, static_cast<UINT>(position) + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                    first + static_cast<UINT>(i), Widen(text).c_str());
    }
    ui->m_bEnableChanged = TRUE; // the items are set; no further enabling
}
