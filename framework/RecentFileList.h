#pragma once
#include <windows.h>

#include <vector>

#include "framework/CmdTarget.h"
#include "framework/String.h"

// The most recently used files, newest first, kept in the settings key.
class CRecentFileList {
public:
    CRecentFileList(const char* section, const char* entryFormat, int size)
        : m_strSection(section), m_strEntryFormat(entryFormat), m_nSize(size) {}
    void Add(const char* path);
    void Remove(int index);
    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    const CString& operator[](int index) const { return m_files[static_cast<size_t>(index)]; }
    void ReadList();
    void WriteList();
    // Replaces the menu item of the first entry (and the items after it) by the entries.
    void UpdateMenu(CCmdUI* ui);

private:
    // The settings value of entry index (1 for the newest): "File1", "File2", ...
    CString EntryName(int index) const;

    CString m_strSection;
    CString m_strEntryFormat;
    int m_nSize;
    std::vector<CString> m_files;
    CString m_strOriginalText; // the placeholder item's text, shown greyed when the list is empty
};
