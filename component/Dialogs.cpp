#include "component/Dialogs.h"

#include <commdlg.h>

#include <vector>

#include "component/Runtime.h"

namespace nxocx {

bool ShowFileDialog(HWND owner, const wchar_t* title, bool save, const std::wstring& suggested, std::wstring* path) {
    std::vector<wchar_t> buffer(MAX_PATH * 4, L'\0');
    suggested.copy(buffer.data(), buffer.size() - 1);
    static const wchar_t kFilter[] =
        L"Nerix 接続ファイル (*.nxl;*.nxp;*.nxe)\0*.nxl;*.nxp;*.nxe\0すべてのファイル (*.*)\0*.*\0";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = save ? L"nxp" : L"nxl";
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!ok)
        return false;
    *path = buffer.data();
    return true;
}

namespace {

struct CPowerOnData {
    std::wstring* host;
    std::wstring* mac;
};

std::wstring ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
    return text.data();
}

INT_PTR CALLBACK PowerOnProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* data = reinterpret_cast<CPowerOnData*>(lParam);
        SetDlgItemTextW(dialog, IDC_NERIX_HOST, data->host->c_str());
        SetDlgItemTextW(dialog, IDC_NERIX_MAC, data->mac->c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* data = reinterpret_cast<CPowerOnData*>(GetWindowLongPtrW(dialog, DWLP_USER));
            *data->host = ItemText(dialog, IDC_NERIX_HOST);
            *data->mac = ItemText(dialog, IDC_NERIX_MAC);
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

} // namespace

bool ShowPowerOnDialog(HWND owner, std::wstring* host, std::wstring* mac) {
    CPowerOnData data = {host, mac};
    return DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_NERIX_POWERON), owner, PowerOnProc,
                           reinterpret_cast<LPARAM>(&data)) == IDOK;
}

} // namespace nxocx
