/*
 * Wraps the common toolbar control as a dockable control bar. CreateEx makes and subclasses the
 * control and registers it with a frame parent; LoadToolBar then fills it from a resource of
 * command IDs and a bitmap with the same identifier. Orientation is held in per-button wrap flags,
 * and CalcSize switches to the orientation asked for before measuring. A drag starts from a click
 * off the buttons, shows an inverted frame while the mouse moves under capture, and ends by
 * docking, floating or cancelling through the dock site.
 */
#include "framework/ToolBar.h"

#include "framework/DeviceContext.h" // before windowsx.h, whose macros take its names

#include <windowsx.h>
#undef SubclassWindow // windowsx.h names a macro after our member

#include <algorithm>
#include <cstdlib>

#include "framework/FloatFrame.h"
#include "framework/Resource.h"
#include "framework/StdIds.h"
#include "framework/TextCodec.h"

namespace {

constexpr int kGripper = 8; // room for the gripper before the first button
constexpr int kBorder = 2;  // space around the buttons
constexpr WORD kToolbarResource = 241;

// Enables and presses toolbar buttons instead of menu items.
class CToolCmdUI : public CCmdUI {
public:
    explicit CToolCmdUI(HWND toolbar) : m_hToolBar(toolbar) {}
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        // The base state is kept, then the toolbar button is changed too; TB_ENABLEBUTTON and
        // TB_CHECKBUTTON address a button by its command ID, not its index.
        SendMessageW(m_hToolBar, TB_ENABLEBUTTON, m_nID, MAKELONG(on ? TRUE : FALSE, 0));
    }
    void SetCheck(int check) override {
        CCmdUI::SetCheck(check);
        SendMessageW(m_hToolBar, TB_CHECKBUTTON, m_nID, MAKELONG(check ? TRUE : FALSE, 0));
    }
    // Buttons show no text, so text updates are dropped.
    void SetText(const char*) override {}

private:
    HWND m_hToolBar;
};

} // namespace

CToolBar::~CToolBar() {
    // The window may go without a WM_DESTROY of ours (the object first): let go here too.
    ReleaseImageList();
}

void CToolBar::ReleaseImageList() {
    if (!m_imageList.IsValid())
        return;
    // The control is told to drop the list first, so it is not left holding a handle that Close
    // destroys; without a window only the list is closed.
    if (m_hWnd)
        SendMessage(TB_SETIMAGELIST, 0, 0);
    m_imageList.Close();
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD tbStyle, DWORD style, UINT id) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    // The low word keeps the CBRS_ bar flags; the high word carries the WS_ window styles into
    // windowStyle.
    m_dwStyle = style & 0xFFFF;
    // With no alignment bit the bar counts as docked at the top.
    m_dwDockSide = (style & CBRS_ALIGN_ANY) ? (style & CBRS_ALIGN_ANY) : CBRS_ALIGN_TOP;
    // CCS_NORESIZE and CCS_NOPARENTALIGN leave size and place to the dock site rather than the
    // control.
    DWORD windowStyle = (style & 0xFFFF0000) | tbStyle | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER |
                        ((style & CBRS_TOOLTIPS) ? TBSTYLE_TOOLTIPS : 0);
    HWND hwnd = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, windowStyle, 0, 0, 0, 0, parent->m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!hwnd || !SubclassWindow(hwnd))
        return FALSE;
    // The TBBUTTON size must be set before buttons are added.
    SendMessageW(hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(hwnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    // Only a frame parent becomes the dock site; otherwise m_pDockSite is null and no drag starts.
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    if (m_pDockSite)
        m_pDockSite->AddBar(this);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    HINSTANCE inst = GetResourceHandle();
    HRSRC res = FindResourceW(inst, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kToolbarResource));
    HGLOBAL loaded = res ? LoadResource(inst, res) : nullptr;
    const WORD* data = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    DWORD bytes = res ? SizeofResource(inst, res) : 0;
    // The header is four WORDs, 8 bytes: a version that must be 1, the image width, height and
    // button count; the command IDs follow.
    if (!data || bytes < 8 || data[0] != 1)
        return FALSE;
    int width = data[1], height = data[2], count = data[3];
    // Each ID takes 2 bytes, so 10 buttons need at least 28 bytes.
    if (bytes < static_cast<DWORD>(8 + 2 * count))
        return FALSE;

    CBitmap bitmap;
    bitmap.Attach(LoadImageW(inst, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap.m_hObject)
        return FALSE;
    // The list is sized for count images; assigning replaces any earlier list.
    m_imageList = CScopedImageList(ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, count, 0));
    ImageList_AddMasked(m_imageList.Get(), bitmap, RGB(192, 192, 192)); // the button face shows through
    SendMessageW(m_hWnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imageList.Get()));
    SendMessageW(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELONG(width, height));
    // Buttons are the image plus 7 pixels each way: a 16x15 image gives 23x22 buttons.
    SendMessageW(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELONG(width + 7, height + 7));

    std::vector<TBBUTTON> buttons;
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b = {};
        b.idCommand = data[4 + i];
        // An ID of 0 is a separator. It uses no image, and for a separator iBitmap gives its width
        // in pixels, here 6.
        if (b.idCommand == 0) {
            b.fsStyle = BTNS_SEP;
            b.iBitmap = 6;
        } else {
            b.fsStyle = BTNS_BUTTON;
            // Images are numbered over buttons only, so the bitmap holds one image per non-zero
            // ID, in order.
            b.iBitmap = image++;
            b.fsState = TBSTATE_ENABLED;
        }
        buttons.push_back(b);
    }
    SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    return TRUE;
}

int CToolBar::GetCount() const {
    return static_cast<int>(SendMessage(TB_BUTTONCOUNT));
}

UINT CToolBar::GetItemID(int index) const {
    TBBUTTON b = {};
    // For an index the control rejects, b stays zeroed, so the result is 0, the same as a
    // separator.
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    return static_cast<UINT>(b.idCommand);
}

int CToolBar::CommandToIndex(UINT id) const {
    return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id));
}

void CToolBar::SetOrientation(BOOL horizontal) {
    if (m_bHorizontal == horizontal)
        return;
    m_bHorizontal = horizontal;
    // Vertically, every button starts a row of its own.
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        TBBUTTON b = {};
        SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        TBBUTTONINFOW info = {};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_STATE | TBIF_BYINDEX;
        // Only the wrap bit changes; the other state bits read back through TB_GETBUTTON are
        // written unchanged.
        info.fsState = static_cast<BYTE>(horizontal ? (b.fsState & ~TBSTATE_WRAP) : (b.fsState | TBSTATE_WRAP));
        SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    }
    // SWP_FRAMECHANGED resends WM_NCCALCSIZE, so the gripper band moves between the left and the
    // top.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

SIZE CToolBar::CalcSize(BOOL horizontal) {
    // The real buttons are re-wrapped, since the item rects measured below depend on the wrap
    // flags.
    SetOrientation(horizontal);
    int right = 0, bottom = 0;
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        RECT r;
        // Item rects are in client coordinates, so the largest right and bottom give the extent of
        // the buttons.
        if (SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) {
            right = std::max(right, static_cast<int>(r.right));
            bottom = std::max(bottom, static_cast<int>(r.bottom));
        }
    }
    int grip = (m_dwStyle & CBRS_GRIPPER) ? kGripper : 0;
    SIZE size;
    if (horizontal) {
        // Example, horizontal with a gripper: buttons reaching right 100 and bottom 22 give
        // 100+8+4 = 112 by 22+4 = 26; SetHeight can only raise the height.
        size.cx = right + grip + 2 * kBorder;
        size.cy = bottom + 2 * kBorder;
        if (m_nHeight > size.cy)
            size.cy = m_nHeight;
    } else {
        // Vertically the gripper band adds to the height instead, and m_nHeight plays no part.
        size.cx = right + 2 * kBorder;
        size.cy = bottom + grip + 2 * kBorder;
    }
    return size;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!m_hWnd || !target)
        return;
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        UINT id = GetItemID(i);
        // Separators have no command to update.
        if (id == 0)
            continue;
        // A fresh object per button, so no state carries over from one button to the next.
        CToolCmdUI ui(m_hWnd);
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

void CToolBar::DrawDragFrame(const RECT* rc) {
    CClientDC dc(nullptr);
    // DrawFocusRect inverts pixels, so drawing the shown rect again erases it; this must happen
    // before a new rect is drawn.
    if (m_bDragShown)
        DrawFocusRect(dc, &m_rcDragShown);
    // A null rect only erases, which ends the feedback.
    m_bDragShown = rc != nullptr;
    if (rc) {
        m_rcDragShown = *rc;
        DrawFocusRect(dc, &m_rcDragShown);
    }
}

void CToolBar::BeginDrag(POINT screen) {
    m_bDragging = TRUE;
    m_ptDragStart = screen;
    // Capture keeps mouse moves and the button release coming here while the cursor is outside the
    // bar.
    SetCapture(m_hWnd);
    TrackDrag(screen);
}

void CToolBar::TrackDrag(POINT screen) {
    DWORD side = DropSide(screen);
    // The frame gets the size the bar would have at the drop side: left or right is vertical; top,
    // bottom or no side is horizontal.
    SIZE size = CalcSize(side == CBRS_ALIGN_LEFT || side == CBRS_ALIGN_RIGHT ? FALSE : TRUE);
    // CalcSize re-wrapped the real buttons, so the orientation for where the bar sits now is put
    // back.
    SetOrientation(m_pFloatFrame || m_dwDockSide == CBRS_ALIGN_TOP || m_dwDockSide == CBRS_ALIGN_BOTTOM);
    // The frame starts 8 pixels up and left of the cursor: a cursor at (200,100) with a 112x26
    // size gives (192,92)-(304,118).
    RECT rc = {screen.x - 8, screen.y - 8, screen.x - 8 + size.cx, screen.y - 8 + size.cy};
    DrawDragFrame(&rc);
}

void CToolBar::EndDrag(POINT screen, BOOL cancel) {
    DrawDragFrame(nullptr);
    m_bDragging = FALSE;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    // Without a dock site there is nothing to dock into.
    if (cancel || !m_pDockSite)
        return;
    // A click without a move leaves the bar where it is.
    if (std::abs(screen.x - m_ptDragStart.x) < 4 && std::abs(screen.y - m_ptDragStart.y) < 4)
        return;
    // A side of 0 floats the bar, with its top-left where the drag frame's was.
    DWORD side = DropSide(screen);
    if (side)
        m_pDockSite->DockControlBar(this, side);
    else
        m_pDockSite->FloatControlBar(this, POINT{screen.x - 8, screen.y - 8});
}

BOOL CToolBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_NCCALCSIZE: {
        *result = Default();
        // A floating bar is inside a float frame, so it reserves no gripper band of its own.
        if ((m_dwStyle & CBRS_GRIPPER) && !m_pFloatFrame) {
            // The client rect the default computed is shrunk so the buttons start after the
            // gripper: on the left when horizontal, at the top when vertical.
            RECT* rc = reinterpret_cast<RECT*>(lParam);
            if (m_bHorizontal)
                rc->left += kGripper;
            else
                rc->top += kGripper;
        }
        return TRUE;
    }
    case WM_NCPAINT: {
        *result = Default();
        if ((m_dwStyle & CBRS_GRIPPER) && !m_pFloatFrame) {
            RECT win;
            GetWindowRect(&win);
            // Window DC coordinates start at the window's top-left, so the rect is moved to the
            // origin.
            OffsetRect(&win, -win.left, -win.top);
            CWindowDC dc(m_hWnd);
            // A 3-pixel raised line inset in the band, drawn over the band after it is filled with
            // the face colour.
            RECT grip = m_bHorizontal ? RECT{2, 3, 5, win.bottom - 3} : RECT{3, 2, win.right - 3, 5};
            RECT band = {0, 0, m_bHorizontal ? kGripper : win.right, m_bHorizontal ? win.bottom : kGripper};
            FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &grip, BDR_RAISEDINNER, BF_RECT);
        }
        return TRUE;
    }
    case WM_NCHITTEST: {
        // The gripper belongs to the client area, so that it can be dragged.
        LRESULT hit = Default();
        *result = hit == HTNOWHERE ? HTCLIENT : hit;
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // TB_HITTEST takes client coordinates and returns a negative value when the point is on no
        // button.
        int button = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
        // A drag needs a dock site and a dock style. Clicks on the gripper arrive with negative
        // client coordinates, because the band lies outside the client rect and WM_NCHITTEST
        // reports it as client.
        if (m_pDockSite && m_dwDockStyle && (button < 0 || pt.x < 0 || pt.y < 0)) {
            ClientToScreen(m_hWnd, &pt);
            BeginDrag(pt);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEMOVE:
        if (m_bDragging) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_hWnd, &pt);
            TrackDrag(pt);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONUP:
        if (m_bDragging) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_hWnd, &pt);
            EndDrag(pt, FALSE);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_CAPTURECHANGED:
        // lParam is the window taking capture; losing it to another window cancels the drag. FALSE
        // lets default handling run as well.
        if (m_bDragging && reinterpret_cast<HWND>(lParam) != m_hWnd)
            EndDrag(POINT{0, 0}, TRUE);
        return FALSE;
    case WM_KEYDOWN:
        if (m_bDragging && wParam == VK_ESCAPE) {
            EndDrag(POINT{0, 0}, TRUE);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // The list is released while the control still exists; FALSE lets the base handle the
        // destroy too.
        ReleaseImageList();
        return FALSE;
    default:
        return CControlBar::OnWndMsg(msg, wParam, lParam, result);
    }
}
