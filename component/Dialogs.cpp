/*
 * Shows the controls' dialogs: the common file dialog for connection files and four resource
 * dialogs driven by one generic procedure. Each resource dialog gets a CFieldDialog pairing item
 * ids with strings; the procedure fills the items on WM_INITDIALOG and, on OK, writes the editable
 * ones back. Callers hand the dialog copies and take them back only on IDOK, so Cancel leaves the
 * caller's values as they were.
 */
#include "component/Dialogs.h"

#include <commdlg.h>

#include <utility>
#include <vector>

#include "component/Runtime.h"

namespace nxocx {

bool ShowFileDialog(HWND owner, const wchar_t* title, bool save, const std::wstring& suggested, std::wstring* path) {
    // 1040 characters in all; the suggested name is copied with room left for the null, so a
    // longer suggestion is cut to 1039 characters.
    std::vector<wchar_t> buffer(MAX_PATH * 4, L'\0');
    suggested.copy(buffer.data(), buffer.size() - 1);
    // Label and pattern pairs separated by nulls; the literal's own terminator adds the second
    // null that ends the list.
    static const wchar_t kFilter[] =
        L"Nerix 接続ファイル (*.nxl;*.nxp;*.nxe)\0*.nxl;*.nxp;*.nxe\0すべてのファイル (*.*)\0*.*\0";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = title;
    // Used when the typed name has no extension: .nxp for save, .nxl for open.
    ofn.lpstrDefExt = save ? L"nxp" : L"nxl";
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    // Either call writes the chosen path into buffer; false covers both Cancel and an error.
    BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!ok)
        return false;
    *path = buffer.data();
    return true;
}

namespace {

// A dialog of text fields: each item is filled from its string and, on OK, read back into it.
struct CFieldDialog {
    // Pairs of item id and the string that fills the item and takes its text back.
    std::vector<std::pair<int, std::wstring*>> fields;
    int focus = 0; // item to focus first, 0 for the dialog's own choice
};

std::wstring ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
    return text.data();
}

INT_PTR CALLBACK FieldDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        // The data pointer passed to DialogBoxParamW is kept in DWLP_USER for WM_COMMAND.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* data = reinterpret_cast<CFieldDialog*>(lParam);
        for (const auto& field : data->fields)
            SetDlgItemTextW(dialog, field.first, field.second->c_str());
        // Returning FALSE after SetFocus keeps the system from moving focus to its own choice.
        if (data->focus) {
            SetFocus(GetDlgItem(dialog, data->focus));
            return FALSE;
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* data = reinterpret_cast<CFieldDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
            for (const auto& field : data->fields)
                if (!(GetWindowLongW(GetDlgItem(dialog, field.first), GWL_STYLE) & ES_READONLY))
                    *field.second = ItemText(dialog, field.first);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

bool RunFieldDialog(HWND owner, int id, CFieldDialog* data) {
    return DialogBoxParamW(g_instance, MAKEINTRESOURCEW(id), owner, FieldDialogProc, reinterpret_cast<LPARAM>(data)) ==
           IDOK;
}

} // namespace

bool ShowPowerOnDialog(HWND owner, SPowerOnFields* fields) {
    // The dialog edits a copy; fields changes only on OK.
    SPowerOnFields edited = *fields;
    CFieldDialog data;
    data.fields = {{IDC_NERIX_HOST, &edited.host},
                   {IDC_NERIX_MAC, &edited.mac},
                   {IDC_NERIX_BROADCAST, &edited.broadcast},
                   {IDC_NERIX_PORT, &edited.port}};
    if (!RunFieldDialog(owner, IDD_NERIX_POWERON, &data))
        return false;
    *fields = edited;
    return true;
}

bool ShowPasswordDialog(HWND owner, const std::wstring& host, std::wstring* password) {
    std::wstring prompt = host + L" に接続するためのパスワードを入力してください。";
    std::wstring typed;
    CFieldDialog data;
    data.fields = {{IDC_NERIX_PROMPT, &prompt}, {IDC_NERIX_PASSWORD, &typed}};
    data.focus = IDC_NERIX_PASSWORD;
    if (!RunFieldDialog(owner, IDD_NERIX_PASSWORD, &data))
        return false;
    *password = typed;
    return true;
}

bool ShowConnectDialog(HWND owner, std::wstring* host, std::wstring* password) {
    std::wstring typedHost = *host, typedPassword;
    CFieldDialog data;
    data.fields = {{IDC_NERIX_HOST, &typedHost}, {IDC_NERIX_PASSWORD, &typedPassword}};
    data.focus = IDC_NERIX_HOST;
    // An empty host counts as Cancel, leaving host and password unchanged.
    if (!RunFieldDialog(owner, IDD_NERIX_CONNECT, &data) || typedHost.empty())
        return false;
    *host = typedHost;
    *password = typedPassword;
    return true;
}

void ShowInformationDialog(HWND owner, const std::wstring& details) {
    std::wstring text = details;
    CFieldDialog data;
    data.fields = {{IDC_NERIX_DETAILS, &text}};
    // The result is ignored: the dialog only shows the text.
    RunFieldDialog(owner, IDD_NERIX_INFORMATION, &data);
}

} // namespace nxocx
