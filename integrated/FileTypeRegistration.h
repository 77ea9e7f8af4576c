// Shell file types of the suite's connection files (.nxl, .nxp, .nxe) under HKEY_CLASSES_ROOT:
// icons from the loaded component Nerix.ocx, open commands pointing at the programs beside it.
#pragma once
#include <windows.h>

#include "framework/String.h"

struct CFileTypeKind {
    const char* extension; // without the dot
    const char* progId;    // type key
    const char* description;
    const char* mimeType;
    const char* classId; // braced text; empty: no MIME class entry
    const char* program; // file name of the program that opens the kind
    int iconIndex;       // icon of the component
};

extern const CFileTypeKind kListFileKind;   // .nxl, NerixList.exe
extern const CFileTypeKind kViewerFileKind; // .nxp, Pallit.exe
extern const CFileTypeKind kThirdFileKind;  // .nxe, Tobro.exe

// Checks the kind's entries and writes them when they differ, asking first when ask is set.
// FALSE: the caller must stop (Nerix.ocx is not loaded in the process, or the user chose
// Cancel). TRUE: registered, already registered, or the user chose No.
BOOL RegisterFileType(const CFileTypeKind& kind, BOOL ask);
// Removes the extension key and its type key (MIME and CLSID entries stay).
void UnregisterFileType(const char* extension);

// Makes sure Nerix.ocx is in the process as creating a viewer control would load it (through
// the registered viewer class) and keeps it loaded until the process ends. Needs COM on the
// thread. 1 when the module is loaded afterwards; 0 when the component is missing or not
// registered.
int LoadComponentModule();

// The program path rule: a loaded module of that file name; else the program file in the
// component's folder when it exists there; else the bare file name.
CString FileTypeProgramPath(const CString& componentPath, const char* program);
// "%s,%d" and "\"%s\" %%1".
CString FileTypeIconText(const CString& componentPath, int iconIndex);
CString FileTypeCommandText(const CString& programPath);
