/*
 * Registers the shell file types of three connection-file kinds under HKEY_CLASSES_ROOT, and
 * removes them again. Each CFileTypeKind supplies an extension, a type key, a MIME type, an
 * optional class ID, a program file name and an icon index. RegisterFileType builds the icon text
 * from the path of the loaded kComponentModule and the open command from FileTypeProgramPath. It
 * compares both with what the registry holds and writes the whole set only when they differ.
 * LoadComponentModule must have put the component in the process first, because registration fails
 * without its path.
 */
#include "integrated/FileTypeRegistration.h"

#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "component/NerixIds.h"
#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "framework/Dispatch.h"
#include "framework/TextCodec.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"
#include "sysutil/RegistryStore.h"

// clang-format off
const CFileTypeKind kListFileKind = {"nxl", "NerixListFile", "Nerix 接続情報リスト", "application/x-nerix-list",
                                     NERIX_CLSID_LIST_TEXT, "NerixList.exe", 5};
const CFileTypeKind kViewerFileKind = {"nxp", "NerixPallitFile", "Nerix 接続情報ファイル", "application/x-nerix-pallit",
                                       NERIX_CLSID_VIEWER_TEXT, "Pallit.exe", 4};
const CFileTypeKind kThirdFileKind = {"nxe", "NerixTobroFile", "Nerix 接続情報ファイル", "application/x-nerix-tobro",
                                      NERIX_CLSID_THIRD_TEXT, "Tobro.exe", 6};
// clang-format on

namespace {

// GetModuleHandleW matches this against modules already in the process, so only the file name
// counts, not its folder.
const wchar_t kComponentModule[] = L"Nerix.ocx";

// Full file name of a loaded module; 0 when it cannot be obtained.
int ModuleFileName(HMODULE module, CString& out) {
    // Starts at MAX_PATH (260) and doubles: 260, 520, 1040 and so on up to 33280; if a buffer of
    // at least 0x8000 still comes back full, the name is given up.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return 0;
        // A count that reaches the last slot may be a truncated name, so only a shorter result is
        // accepted; a 259-character name in the 260 buffer therefore costs one retry.
        if (n < buffer.size() - 1)
            break;
        if (buffer.size() >= 0x8000)
            return 0;
        buffer.resize(buffer.size() * 2);
    }
    out = Narrow(buffer.data());
    return 1;
}

bool FileExists(const CString& path) {
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

int LoadComponentModule() {
    if (GetModuleHandleW(kComponentModule))
        return 1;
    // Loads the component the way a control's creation does; the class object keeps it in
    // the process only while it is held, so take a reference of our own on the module.
    CComRef<IClassFactory> factory;
    HRESULT hr =
        CoGetClassObject(CLSID_NerixViewer, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.OutVoid());
    // A failed call or an empty factory means the class is not registered or its server could not
    // be loaded.
    if (FAILED(hr) || !factory.Get())
        return 0;
    // Checked by file name: a class whose server file has another name leaves no such module, and
    // the load counts as failed.
    HMODULE module = GetModuleHandleW(kComponentModule);
    CString path;
    if (!module || !ModuleFileName(module, path))
        return 0;
    // Deliberately never freed: the component stays until the process ends.
    return LoadLibraryW(Widen(path).c_str()) != nullptr;
}

CString FileTypeProgramPath(const CString& componentPath, const char* program) {
    CString path;
    // First rule: a program of that name already running in this process gives its own full path.
    if (HMODULE module = GetModuleHandleW(Widen(program).c_str()))
        if (ModuleFileName(module, path))
            return path;
    // Second rule, the component's folder with its backslash: "C:\Tools\comp.ocx" with "a.exe"
    // gives "C:\Tools\a.exe"; a path without a backslash skips this step.
    int slash = componentPath.ReverseFind('\\');
    if (slash >= 0) {
        path = componentPath.Left(slash + 1) + program;
        if (FileExists(path))
            return path;
    }
    return CString(program);
}

CString FileTypeIconText(const CString& componentPath, int iconIndex) {
    CString text;
    // Icon resource text, path then index: "C:\Tools\comp.ocx" with 5 gives "C:\Tools\comp.ocx,5".
    text.Format("%s,%d", componentPath.GetString(), iconIndex);
    return text;
}

CString FileTypeCommandText(const CString& programPath) {
    CString text;
    // The doubled percent yields a literal one: "C:\Tools\a.exe" gives "\"C:\Tools\a.exe\" %1",
    // where the shell puts the opened file's path in place of %1.
    text.Format("\"%s\" %%1", programPath.GetString());
    return text;
}

BOOL RegisterFileType(const CFileTypeKind& kind, BOOL ask) {
    HMODULE component = GetModuleHandleW(kComponentModule);
    CString componentPath;
    // Precondition: the component is already loaded (see LoadComponentModule); without its path
    // nothing is checked or written.
    if (!component || !ModuleFileName(component, componentPath))
        return FALSE;
    CString iconText = FileTypeIconText(componentPath, kind.iconIndex);
    CString commandText = FileTypeCommandText(FileTypeProgramPath(componentPath, kind.program));

    CRegistryStore store("HKEY_CLASSES_ROOT");
    CString extKey, iconKey, commandKey;
    extKey.Format(".%s", kind.extension);
    iconKey.Format("%s\\DefaultIcon", kind.progId);
    commandKey.Format("%s\\shell\\open\\command", kind.progId);

    CString value;
    // Only three things count as registered: the extension key exists, and the icon and command
    // texts match, ignoring case; the description and MIME entries are not compared.
    bool registered = store.Exists(extKey, "") && store.ReadString(iconKey, "", &value) &&
                      value.CompareNoCase(iconText) == 0 && store.ReadString(commandKey, "", &value) &&
                      value.CompareNoCase(commandText) == 0;
    if (registered)
        return TRUE;

    if (ask) {
        // Owned by the main window, which is disabled meanwhile: no second question stacks up.
        CWinApp* app = GetApp();
        HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
        int answer = MessageBoxText(owner, "アプリケーションとファイルの関連付けを行いますか？", "Nerix",
                                    MB_YESNOCANCEL | MB_ICONQUESTION);
        // No writes nothing, so the next call finds the entries still differing and asks again.
        if (answer == IDNO)
            return TRUE;
        // Only Yes writes: Cancel, or a box that went without an answer (the program ending
        // under it), stops the open.
        if (answer != IDYES)
            return FALSE;
    }

    // Write results are not looked at: a failing write shows at the next check.
    store.WriteString(kind.progId, "", kind.description);
    store.WriteString(iconKey, "", iconText);
    store.WriteString(commandKey, "", commandText);
    // The extension key gets its value after the type key it names has been written.
    store.WriteString(extKey, "", kind.progId);
    store.WriteString(extKey, "Content Type", kind.mimeType);
    // A null or empty class ID skips both the MIME CLSID value and the full-page key.
    bool hasClass = kind.classId && *kind.classId;
    CString mimeKey;
    mimeKey.Format("MIME\\Database\\Content Type\\%s", kind.mimeType);
    if (hasClass)
        store.WriteString(mimeKey, "CLSID", kind.classId);
    // The value keeps the dot, for example ".nxl".
    store.WriteString(mimeKey, "Extension", extKey);
    if (hasClass) {
        CString fullPageKey;
        fullPageKey.Format("CLSID\\%s\\EnableFullPage\\.%s", kind.classId, kind.extension);
        store.WriteString(fullPageKey, "", ""); // creates the key
    }
    // Tells the shell that associations changed, so icons and open commands refresh without a
    // restart.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT, nullptr, nullptr);
    return TRUE;
}

void UnregisterFileType(const char* extension) {
    CRegistryStore store("HKEY_CLASSES_ROOT");
    CString extKey;
    extKey.Format(".%s", extension);
    // No extension key: nothing is removed and no notification is sent.
    if (!store.Exists(extKey, ""))
        return;
    CString progId;
    // The type key's name is read from the extension key's default value before that key is
    // deleted; if it cannot be read, only the extension key goes.
    if (store.ReadString(extKey, "", &progId))
        store.DeleteTree(progId);
    store.DeleteTree(extKey);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT, nullptr, nullptr);
}
