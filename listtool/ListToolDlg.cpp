/*
 * Runs the main dialog: a list control under a toolbar, with the caption showing the current item
 * and a connection status. Events from the list control arrive through OnControlEvent, and
 * OnStatusChanged turns them into refreshes of the button states, the caption, the auto-scroll
 * button or the full-screen layout. Toolbar buttons and accelerator keys end in OnCommandTable,
 * whose handlers only call the list control; the toolbar follows later, when the control reports
 * its new state. A list path given on the command line is opened by a one-shot timer one second
 * after initialisation. Full screen strips the frame, makes the window topmost at screen size and
 * shows the floating bar, and leaving it restores the frame and the saved normal or maximised
 * place.
 */
#include "listtool/ListToolDlg.h"

#include <commctrl.h>
#include <olectl.h>

#include "component/NerixIds.h"
#include "framework/DeviceContext.h"
#include "framework/DialogBars.h"
#include "framework/Mbcs.h"
#include "framework/Resource.h"
#include "framework/TextCodec.h"
#include "framework/ToolTipText.h"
#include "listtool/AboutDlg.h"
#include "resources/listtool/resource.h"
#include "sysutil/Help.h"

namespace {

// Caption used when there is neither an item name nor a status; UpdateTitle repeats the same
// prefix in its three formats, so a change to it must be made in all four places.
constexpr char kTitle[] = " Nerix リストツール";
// Bytes the status conversion may take, the terminator included.
constexpr size_t kStatusNameBuffer = 256;

// Pairs a toolbar command with its tooltip text for ToolTipText's lookup.
struct ToolTip {
    UINT id;
    const char* text;
};

// A command with no entry here, such as ID_REMOTE_POWER_ON, gets no tooltip, because OnNotify then
// declines the request.
const ToolTip kToolTips[] = {
    {ID_ITEM_CONNECT, "接続 (Alt+I)"},
    {ID_CONNECT_ALL, "全て接続 (Alt+C)"},
    {ID_ITEM_DISCONNECT, "切断 (Alt+Q)"},
    {ID_DISCONNECT_ALL, "全て切断 (Alt+Z)"},
    {ID_ITEM_DELETE, "削除 (Alt+D)"},
    {ID_DELETE_ALL, "全て削除 (Alt+X)"},
    {ID_REMOTE_CONTROL, "リモートコントロール (Alt+R or ﾀﾞﾌﾞﾙｸﾘｯｸ)"},
    {ID_ITEM_INFORMATION, "情報 (Alt+P)"},
    {ID_FILE_OPEN, "開く (Alt+O)"},
    {ID_ITEM_SAVE, "保存 (Alt+W)"},
    {ID_SAVE_ALL, "全て保存 (Alt+V)"},
    {ID_AUTO_SCROLL, "自動スクロール (Alt+A)"},
    {ID_FULL_SCREEN, "全画面表示 (Alt+F)"},
    {ID_APP_ABOUT, "バージョン情報"},
    {ID_CONTEXT_HELP, "ヘルプ"},
};

} // namespace

CListToolDlg::CListToolDlg() : CDialog(IDD_LISTTOOL_DIALOG) {
    // PreTranslateMessage tests m_hAccel for null before using it, so a missing accelerator
    // resource only disables the keys.
    m_hIcon = LoadIconW(GetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    m_hAccel = LoadAcceleratorsW(GetResourceHandle(), MAKEINTRESOURCEW(IDD_LISTTOOL_DIALOG));
}

BOOL CListToolDlg::PreTranslateMessage(MSG* msg) {
    // Only keyboard messages are offered to the accelerator table, and only once the window
    // exists; a translated key is posted as WM_COMMAND and the original message is consumed, so
    // the dialog's own key handling never sees it.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hWnd && m_hAccel &&
        TranslateAcceleratorW(m_hWnd, m_hAccel, msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CListToolDlg::DoDataExchange(CDataExchange* dx) {
    // Binds the dialog's IDC_LIST control to m_list; until that happens m_list.m_hWnd is null,
    // which is why the layout methods test it.
    DDX_Control(dx, IDC_LIST, m_list);
}

CString CListToolDlg::GetProcessCommandLine() const {
    // The wide command line converted to the narrow CString that ParseOpenPath works on.
    return Narrow(GetCommandLineW());
}

CString CListToolDlg::GetProgramPath() const {
    wchar_t path[1024] = {};
    // GetModuleFileNameW returns the buffer size when the path was cut, so a result of 1024 (or 0
    // on failure) gives an empty path, and ParseOpenPath then finds no argument.
    DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    return n > 0 && n < 1024 ? Narrow(path, static_cast<int>(n)) : CString();
}

BOOL CListToolDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The About entry goes on the system menu only when its string loads; OnWndMsg maps
    // IDM_ABOUTBOX from WM_SYSCOMMAND back to OnAbout.
    if (HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE)) {
        CString about = LoadResString(IDS_ABOUTBOX);
        if (!about.IsEmpty()) {
            AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(sysMenu, MF_STRING, IDM_ABOUTBOX, Widen(about).c_str());
        }
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // Both caption parts start empty, so the first UpdateTitle shows the bare kTitle.
    m_strItemName.Empty();
    m_strStatus.Empty();
    UpdateTitle();

    // The floating bar exists before the initial states are set: a list control that starts in
    // full screen switches the window over at once, floating bar included.
    BOOL toolBar = CreateListToolBar(m_wndToolBar, this, IDR_TOOLBAR);
    m_wndFloatingBar.Create(&m_wndToolBar, IDR_TOOLBAR, this);
    // Button states are only set when the toolbar was created; the floating bar is created either
    // way.
    if (toolBar)
        SetInitialButtonStates();

    RECT client;
    GetClientRect(&client);
    // The list sits below a strip of kToolBarHeight pixels: a 640×480 client area puts it at y 24,
    // 640 wide and 456 high.
    if (m_list.m_hWnd)
        m_list.MoveWindow(0, kToolBarHeight, client.right, client.bottom - kToolBarHeight, TRUE);
    m_list.SetInitialFlag(FALSE);

    // Last, so the open timer starts only once the window, toolbar and list are ready.
    ParseCommandLine();
    return TRUE;
}

// Example: for the line "C:\APP\LIST.EXE" d:\a.nxp and program path C:\App\List.exe, the name is
// LIST.EXE, found at index 8; start is 8 + 8 + 2 = 18, which passes the closing quote and the
// blank, leaving D:\A.NXP. Both strings are upper-cased first, so the match ignores case and the
// argument comes back upper case.
CString CListToolDlg::ParseOpenPath(const char* commandLine, const char* programPath) {
    CString line(commandLine);
    line.MakeUpper();
    CString name(programPath);
    name.MakeUpper();
    // ReverseFind gives -1 when there is no backslash, so the +1 keeps the whole string.
    name = name.Mid(name.ReverseFind('\\') + 1);
    name.Trim();
    CString argument;
    // An empty name would match at index 0 of any line, hence the guard.
    int found = name.IsEmpty() ? -1 : line.Find(name);
    if (found >= 0) {
        // Skips the closing quotation mark and the blank after the program path.
        int start = found + name.GetLength() + 2;
        if (start < line.GetLength()) {
            argument = line.Mid(start);
            argument.Trim();
        }
    }
    return argument;
}

void CListToolDlg::ParseCommandLine() {
    CString argument = ParseOpenPath(GetProcessCommandLine(), GetProgramPath());
    // With no argument no timer is set and nothing is opened.
    if (argument.IsEmpty())
        return;
    m_strOpenPath = argument;
    // The path waits in m_strOpenPath; OnTimer opens it when kOpenTimer fires, kOpenElapse
    // milliseconds later.
    SetTimer(kOpenTimer, kOpenElapse);
}

// Starting state with no current item: among the item buttons only connect is enabled, and the
// save-all, disconnect-all and delete-all buttons stay greyed until RefreshItemState counts items.
// ID_CONNECT_ALL is left as the toolbar resource sets it.
void CListToolDlg::SetInitialButtonStates() {
    static const UINT kDisabled[] = {ID_ITEM_SAVE,        ID_ITEM_DISCONNECT, ID_ITEM_DELETE,    ID_REMOTE_CONTROL,
                                     ID_ITEM_INFORMATION, ID_SAVE_ALL,        ID_DISCONNECT_ALL, ID_DELETE_ALL};
    m_wndToolBar.EnableButton(ID_ITEM_CONNECT, TRUE);
    for (UINT id : kDisabled)
        m_wndToolBar.EnableButton(id, FALSE);
    m_wndToolBar.PressButton(ID_AUTO_SCROLL, m_list.GetAutoScroll());
    // The full-screen button mirrors the control's own flag, and a control already in full screen
    // is told so again, so that the window follows it.
    if (m_list.GetFullScreen()) {
        m_wndToolBar.PressButton(ID_FULL_SCREEN, TRUE);
        m_list.SetFullScreen(TRUE);
    } else {
        m_wndToolBar.PressButton(ID_FULL_SCREEN, FALSE);
    }
}

// --- title and status ------------------------------------------------------------------------

void CListToolDlg::UpdateTitle() {
    CString title;
    // One of four caption forms, chosen by which of the item name and the status are empty; an
    // item name Host1 with no status gives the prefix followed by " - Host1".
    if (m_strItemName.IsEmpty() && m_strStatus.IsEmpty())
        title = kTitle;
    else if (m_strItemName.IsEmpty())
        title.Format(" Nerix リストツール   [ %s ]", m_strStatus.GetString());
    else if (m_strStatus.IsEmpty())
        title.Format(" Nerix リストツール - %s", m_strItemName.GetString());
    else
        title.Format(" Nerix リストツール - %s   [ %s ]", m_strItemName.GetString(), m_strStatus.GetString());
    SetWindowText(title);
}

void CListToolDlg::ShowStatusOf(long code, long parameter) {
    m_strStatus.Empty();
    CString name;
    // The parameter carries the row in its low word and the column in its high word, each read as
    // signed 16 bits: 0x00020005 is row 5, column 2.
    short row = static_cast<short>(LOWORD(parameter));
    short column = static_cast<short>(HIWORD(parameter));
    // With no name for that cell the status stays empty and the caption drops it. Any code other
    // than NXLIST_CONNECTING is shown as disconnecting.
    if (m_list.GetItemName(&name, row, column)) {
        // The name as it fits a buffer of 256 bytes: cut at a character boundary, never inside
        // a double-byte character.
        size_t fits =
            mbcs::CutAtCharBoundary(name.GetString(), static_cast<size_t>(name.GetLength()), kStatusNameBuffer - 1);
        CString shown = name.Left(static_cast<int>(fits));
        if (code == NXLIST_CONNECTING)
            m_strStatus.Format("%s に接続しています．．．", shown.GetString());
        else
            m_strStatus.Format("%s を切断しています．．．", shown.GetString());
    }
    UpdateTitle();
}

// --- item state ------------------------------------------------------------------------------

void CListToolDlg::RefreshItemState() {
    // Item-button enablement for the three selection states: no current item, current item
    // disconnected, current item connected. Connect is on unless the item is connected;
    // disconnect, remote control and information need a connection.
    struct Row {
        BOOL connect, save, disconnect, remove, remoteControl, information;
    };
    static const Row kNone = {TRUE, FALSE, FALSE, FALSE, FALSE, FALSE};
    static const Row kDisconnected = {TRUE, TRUE, FALSE, TRUE, FALSE, FALSE};
    static const Row kConnected = {FALSE, TRUE, TRUE, TRUE, TRUE, TRUE};

    CString name = m_list.GetItemName();
    const Row* row = &kNone;
    // An empty name means there is no current item: the caption loses its item part and kNone
    // applies.
    if (name.IsEmpty()) {
        m_strItemName.Empty();
    } else {
        BOOL disconnected = m_list.GetDisconnected();
        m_strItemName = name;
        row = disconnected ? &kDisconnected : &kConnected;
    }
    m_wndToolBar.EnableButton(ID_ITEM_CONNECT, row->connect);
    m_wndToolBar.EnableButton(ID_ITEM_SAVE, row->save);
    m_wndToolBar.EnableButton(ID_ITEM_DISCONNECT, row->disconnect);
    m_wndToolBar.EnableButton(ID_ITEM_DELETE, row->remove);
    m_wndToolBar.EnableButton(ID_REMOTE_CONTROL, row->remoteControl);
    m_wndToolBar.EnableButton(ID_ITEM_INFORMATION, row->information);
    UpdateTitle();

    // Buttons for the whole list: save-all and delete-all need items, disconnect-all a connected
    // item, connect-all an unconnected one. With 5 items and 2 connected all four are enabled;
    // with 3 of 3 connected, connect-all is greyed.
    short items = m_list.GetItemCount();
    short connected = m_list.GetConnectedCount();
    m_wndToolBar.EnableButton(ID_SAVE_ALL, items > 0);
    m_wndToolBar.EnableButton(ID_DELETE_ALL, items > 0);
    m_wndToolBar.EnableButton(ID_DISCONNECT_ALL, connected > 0);
    m_wndToolBar.EnableButton(ID_CONNECT_ALL, items - connected > 0);
}

void CListToolDlg::RefreshAutoScroll() {
    m_wndToolBar.PressButton(ID_AUTO_SCROLL, m_list.GetAutoScroll());
}

// --- events of the list control --------------------------------------------------------------

BOOL CListToolDlg::OnControlEvent(UINT controlId, DISPID dispid, DISPPARAMS* params) {
    static const EventEntry<CListToolDlg> table[] = {
        {IDC_LIST, NXEVENT_STATUSCHANGED, &CListToolDlg::OnStatusChanged},
        {IDC_LIST, DISPID_DBLCLICK, &CListToolDlg::OnDblClick},
    };
    // Events not in the table, from any control, fall through to CDialog.
    if (DispatchEvent(this, table, controlId, dispid, params))
        return TRUE;
    return CDialog::OnControlEvent(controlId, dispid, params);
}

void CListToolDlg::OnStatusChanged(DISPPARAMS* params) {
    // Argument 0 is the status code and argument 1 its parameter, which ShowStatusOf reads as a
    // row and a column.
    long code = EventArgLong(params, 0);
    long parameter = EventArgLong(params, 1);
    switch (code) {
    case NXLIST_ITEMCONNECTED:
    case NXLIST_ITEMDISCONNECTED:
    case NXLIST_CURRENTCHANGED:
    case NXLIST_LISTCHANGED:
    case NXLIST_ITEMDELETED:
        RefreshItemState();
        break;
    case NXLIST_FULLSCREENON:
    case NXLIST_FULLSCREENOFF:
        // Both codes take the same path: ApplyFullScreen reads the control's current state, not
        // the code.
        ApplyFullScreen();
        break;
    case NXLIST_CONNECTING:
    case NXLIST_DISCONNECTING:
        ShowStatusOf(code, parameter);
        break;
    case NXLIST_STATUSCLEAR:
        m_strStatus.Empty();
        UpdateTitle();
        break;
    case NXLIST_AUTOSCROLLON:
    case NXLIST_AUTOSCROLLOFF:
        RefreshAutoScroll();
        break;
    default:
        break;
    }
}

void CListToolDlg::OnDblClick(DISPPARAMS*) {
    // A double click does the same as the remote control command.
    m_list.RemoteControl(-1, -1);
}

// --- toolbar commands ------------------------------------------------------------------------

BOOL CListToolDlg::OnCommandTable(UINT id, int code, CCmdUI* ui) {
    // Buttons and accelerator keys both arrive here; ID_REMOTE_POWER_ON has a handler but no
    // tooltip entry.
    static const CommandEntry<CListToolDlg> table[] = {
        Command(ID_ITEM_CONNECT, &CListToolDlg::OnConnect),
        Command(ID_CONNECT_ALL, &CListToolDlg::OnConnectAll),
        Command(ID_ITEM_DISCONNECT, &CListToolDlg::OnDisconnect),
        Command(ID_DISCONNECT_ALL, &CListToolDlg::OnDisconnectAll),
        Command(ID_ITEM_DELETE, &CListToolDlg::OnDeleteItem),
        Command(ID_DELETE_ALL, &CListToolDlg::OnDeleteAll),
        Command(ID_REMOTE_CONTROL, &CListToolDlg::OnRemoteControl),
        Command(ID_ITEM_INFORMATION, &CListToolDlg::OnInformation),
        Command(ID_REMOTE_POWER_ON, &CListToolDlg::OnRemotePowerOn),
        Command(ID_FILE_OPEN, &CListToolDlg::OnOpenList),
        Command(ID_ITEM_SAVE, &CListToolDlg::OnSaveItem),
        Command(ID_SAVE_ALL, &CListToolDlg::OnSaveAll),
        Command(ID_AUTO_SCROLL, &CListToolDlg::OnAutoScroll),
        Command(ID_FULL_SCREEN, &CListToolDlg::OnFullScreen),
        Command(ID_APP_ABOUT, &CListToolDlg::OnAbout),
        Command(ID_CONTEXT_HELP, &CListToolDlg::OnHelp),
    };
    if (DispatchCommand(this, table, id, code, ui))
        return TRUE;
    return CDialog::OnCommandTable(id, code, ui);
}

void CListToolDlg::OnConnect() {
    // The wait cursor lasts for the handler's scope, that is, while the list control's call runs.
    CWaitCursor wait;
    m_list.Connect(TRUE, -1, -1);
}

void CListToolDlg::OnConnectAll() {
    CWaitCursor wait;
    m_list.ConnectAll();
}

void CListToolDlg::OnDisconnect() {
    CWaitCursor wait;
    m_list.Disconnect(-1, -1);
}

void CListToolDlg::OnDisconnectAll() {
    CWaitCursor wait;
    m_list.DisconnectAll();
}

void CListToolDlg::OnDeleteItem() {
    CWaitCursor wait;
    m_list.DeleteItem(-1, -1);
}

void CListToolDlg::OnDeleteAll() {
    CWaitCursor wait;
    m_list.DeleteAll();
}

void CListToolDlg::OnRemoteControl() {
    CWaitCursor wait;
    m_list.RemoteControl(-1, -1);
}

void CListToolDlg::OnInformation() {
    CWaitCursor wait;
    m_list.ShowInformation(-1, -1);
}

void CListToolDlg::OnRemotePowerOn() {
    m_list.RemotePowerOn();
}

void CListToolDlg::OnOpenList() {
    CWaitCursor wait;
    m_list.OpenList(nullptr, TRUE);
}

// The first character is upper-cased and the rest lower-cased, with .nxp appended: hOST01 gives
// Host01.nxp, and an empty name gives Untitle.nxp. MakeUpper and MakeLower change the whole
// string, so each piece is taken from its own copy.
CString CListToolDlg::DefaultSaveName(const CString& itemName) {
    if (itemName.IsEmpty())
        return "Untitle.nxp";
    CString upper = itemName;
    upper.MakeUpper();
    CString name = upper.Left(1);
    if (itemName.GetLength() > 1) {
        CString lower = itemName;
        lower.MakeLower();
        name += lower.Mid(1);
    }
    name += ".nxp";
    return name;
}

void CListToolDlg::OnSaveItem() {
    CWaitCursor wait;
    CString name = DefaultSaveName(m_list.GetItemName());
    m_list.SaveItem(name, TRUE, -1, -1);
}

void CListToolDlg::OnSaveAll() {
    CWaitCursor wait;
    m_list.SaveAll(nullptr, TRUE);
}

void CListToolDlg::OnAutoScroll() {
    // Toggles the control only; the button follows when the control reports AUTOSCROLLON or
    // AUTOSCROLLOFF to OnStatusChanged.
    m_list.SetAutoScroll(!m_list.GetAutoScroll());
}

void CListToolDlg::OnFullScreen() {
    // The window switches only when the control reports FULLSCREENON or FULLSCREENOFF to
    // OnStatusChanged.
    m_list.SetFullScreen(!m_list.GetFullScreen());
}

void CListToolDlg::OnAbout() {
    CAboutDlg about;
    about.m_pParentWnd = this;
    about.DoModal();
}

void CListToolDlg::OnHelp() {
    ShowHelp(m_hWnd, kHelpFileName, HELP_CONTEXT, 99);
}

// Linear search of kToolTips; null for any command that is not listed.
const char* CListToolDlg::ToolTipText(UINT id) {
    for (const ToolTip& tip : kToolTips)
        if (tip.id == id)
            return tip.text;
    return nullptr;
}

BOOL CListToolDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Tool texts asked for by tooltip windows (whose own control identifier is 0).
    if (IsToolTipTextRequest(hdr) && ::GetDlgCtrlID(hdr->hwndFrom) == 0) {
        const char* text = ToolTipText(static_cast<UINT>(hdr->idFrom));
        if (!text)
            return FALSE;
        AnswerToolTipText(hdr, text);
        *result = TRUE;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// --- window messages -------------------------------------------------------------------------

BOOL CListToolDlg::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_CLOSE:
        // The system menu's Close and Alt+F4.
        EndDialog(IDCANCEL);
        *result = 0;
        return TRUE;
    // A notification code of 1 with a zero lParam marks an accelerator; only commands that have a
    // toolbar button are checked, and all others go on to CDialog.
    case WM_COMMAND:
        // A key does what its button does, nothing while the button is greyed.
        if (HIWORD(wParam) == 1 && !lParam && m_wndToolBar.m_hWnd && m_wndToolBar.CommandToIndex(LOWORD(wParam)) >= 0 &&
            !m_wndToolBar.IsButtonEnabled(LOWORD(wParam))) {
            *result = 0;
            return TRUE;
        }
        return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_PAINT:
        // Minimised, the icon is drawn by OnPaint; otherwise the dialog paints as usual.
        if (IsIconic()) {
            OnPaint();
            *result = 0;
            return TRUE;
        }
        return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_QUERYDRAGICON:
        *result = reinterpret_cast<LRESULT>(m_hIcon);
        return TRUE;
    case WM_ERASEBKGND:
        // The toolbar and the list control cover the client area.
        *result = TRUE;
        return TRUE;
    case WM_TIMER:
        // Only the open timer is handled here; other timer ids go to CDialog.
        if (wParam == kOpenTimer) {
            OnTimer(wParam);
            *result = 0;
            return TRUE;
        }
        return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam, so they are masked off before comparing.
        if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
            OnAbout();
            *result = 0;
            return TRUE;
        }
        if ((wParam & 0xFFF0) == IDM_FULLSCREEN) {
            // Applies the control's current full-screen state again, without toggling it.
            ApplyFullScreen();
            *result = 0;
            return TRUE;
        }
        return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_SIZE:
        *result = Default();
        OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return TRUE;
    case WM_SHOWWINDOW:
        *result = Default();
        OnShowWindow(static_cast<BOOL>(wParam));
        return TRUE;
    default:
        return CDialog::OnWndMsg(msg, wParam, lParam, result);
    }
}

void CListToolDlg::OnPaint() {
    CPaintDC dc(m_hWnd);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    RECT rc;
    GetClientRect(&rc);
    // Centres the icon: a 160×120 client area with a 32×32 icon gives x = (160 − 32 + 1) / 2 = 64
    // and y = (120 − 32 + 1) / 2 = 44.
    int x = (rc.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rc.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc.m_hDC, x, y, m_hIcon);
}

void CListToolDlg::OnTimer(UINT_PTR id) {
    // Killing the timer first makes it fire only once; OpenList gets the command-line path and
    // FALSE, where the toolbar command passes null and TRUE.
    KillTimer(id);
    CWaitCursor wait;
    m_list.OpenList(m_strOpenPath, FALSE);
}

void CListToolDlg::OnSize(UINT type, int cx, int cy) {
    // Minimised and other size types leave the layout as it is.
    if ((type != SIZE_RESTORED && type != SIZE_MAXIMIZED) || !m_list.m_hWnd)
        return;
    // In full screen the list fills the client area and the toolbar is not moved; otherwise the
    // list goes below the toolbar strip, so a height of 500 gives a list 476 high.
    if (m_list.GetFullScreen()) {
        m_list.SetToolBarShown(FALSE);
        m_list.MoveWindow(0, 0, cx, cy, FALSE);
    } else {
        m_list.SetToolBarShown(TRUE);
        m_list.MoveWindow(0, kToolBarHeight, cx, cy - kToolBarHeight, FALSE);
        if (m_wndToolBar.m_hWnd)
            m_wndToolBar.MoveWindow(0, 0, cx, kToolBarHeight, TRUE);
    }
}

void CListToolDlg::OnShowWindow(BOOL show) {
    if (!m_list.m_hWnd || !show)
        return;
    // Records the window rectangle as the normal place that ApplyFullScreen restores later.
    GetWindowRect(&m_rcNormal);
    RECT client;
    GetClientRect(&client);
    m_list.MoveWindow(0, kToolBarHeight, client.right, client.bottom - kToolBarHeight, TRUE);
    SetForegroundWindow();
}

// --- full screen -----------------------------------------------------------------------------

void CListToolDlg::ApplyFullScreen() {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (m_list.GetFullScreen()) {
        // Entering: caption and sizing frame go first, so the screen-sized window has no border.
        // The normal rectangle is saved only when the window is not maximised, since a maximised
        // window keeps its normal place in its placement.
        ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
        m_bWasZoomed = IsZoomed();
        if (!m_bWasZoomed) {
            GetWindowRect(&m_rcNormal);
        } else {
            // A maximised window is first made normal, with a normal place that covers the screen,
            // so the topmost SetWindowPos below sizes a plain window.
            WINDOWPLACEMENT placement = {};
            placement.length = sizeof(placement);
            ::GetWindowPlacement(m_hWnd, &placement);
            placement.showCmd = SW_SHOWNORMAL;
            placement.rcNormalPosition = RECT{0, 0, screenWidth, screenHeight};
            ::SetWindowPlacement(m_hWnd, &placement);
        }
        // Topmost, at 0,0 and screen size; flags 0 leave both the z-order change and the
        // activation in force.
        SetWindowPos(HWND_TOPMOST, 0, 0, screenWidth, screenHeight, 0);
        m_wndToolBar.PressButton(ID_FULL_SCREEN, TRUE);
        if (m_wndFloatingBar.m_hWnd) {
            m_wndFloatingBar.EnableWindow(TRUE);
            // Above the topmost window it belongs to (not every system raises owned windows into
            // the topmost band with their owner), and shown without taking the activation from
            // the dialog, which stays in front.
            m_wndFloatingBar.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            m_wndFloatingBar.ShowWindow(SW_SHOWNA);
        }
    } else {
        // Leaving: the bar is disabled and hidden before the frame comes back.
        if (m_wndFloatingBar.m_hWnd)
            m_wndFloatingBar.EnableWindow(FALSE);
        SetForegroundWindow();
        if (m_wndFloatingBar.m_hWnd)
            m_wndFloatingBar.ShowWindow(SW_HIDE);
        // The frame is measured anew at once: a maximised window would otherwise lay out its
        // client area as if it still had no border.
        ModifyStyle(0, WS_CAPTION | WS_THICKFRAME, SWP_FRAMECHANGED);
        // The normal place restored is m_rcNormal, taken when the window was last shown or last
        // entered full screen while not maximised.
        if (m_bWasZoomed) {
            ShowWindow(SW_SHOWMAXIMIZED);
            WINDOWPLACEMENT placement = {};
            placement.length = sizeof(placement);
            ::GetWindowPlacement(m_hWnd, &placement);
            placement.showCmd = SW_SHOWMAXIMIZED;
            placement.rcNormalPosition = m_rcNormal;
            // The maximised place comes from the work area and the sizing border: the one the
            // system kept may be measured without the border of full screen.
            MONITORINFO monitor = {};
            monitor.cbSize = sizeof(monitor);
            RECT maximised = {0, 0, screenWidth, screenHeight};
            if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor))
                maximised = monitor.rcWork;
            InflateRect(&maximised, GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
            placement.ptMaxPosition = POINT{maximised.left, maximised.top};
            ::SetWindowPlacement(m_hWnd, &placement);
            RECT now;
            GetWindowRect(&now);
            // When the placement did not put the window on the computed rectangle, it is moved
            // there directly.
            if (!EqualRect(&now, &maximised))
                SetWindowPos(nullptr, maximised.left, maximised.top, maximised.right - maximised.left,
                             maximised.bottom - maximised.top, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            MoveWindow(m_rcNormal.left, m_rcNormal.top, m_rcNormal.right - m_rcNormal.left,
                       m_rcNormal.bottom - m_rcNormal.top - 30, TRUE);
        }
        // The window leaves the topmost band before the button is released and the dialog is
        // activated.
        SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_wndToolBar.PressButton(ID_FULL_SCREEN, FALSE);
        SetForegroundWindow();
    }
    // The sizing moves the list without repainting: everything shows anew.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}
