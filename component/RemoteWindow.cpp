/*
 * Shows a remote screen from a CRfbConnection in its own top-level window and turns local
 * keyboard, mouse, wheel and clipboard activity into the connection's Send calls. The connection
 * calls back into ScreenUpdated, ScreenResized, CursorChanged and ServerText, which invalidate,
 * resize, rebuild the cursor or fill the clipboard. Session data is read only inside WithSession
 * callbacks. The scroll origin is shared by painting, pointer coordinates and invalidation, and
 * UpdateScrollBars keeps it in range. Open allocates the object, WindowProc binds it to the
 * window, and it deletes itself on WM_NCDESTROY after telling its owner in WM_DESTROY.
 */
#include "component/RemoteWindow.h"

#include <imm.h>
#include <windowsx.h>

#include <vector>

#include "component/RfbConnection.h"
#include "component/Runtime.h"
#include "component/ScreenPainter.h"
#include "rfb/Keysyms.h"

namespace nxocx {
namespace {

const wchar_t kRemoteClass[] = L"NerixRemoteScreen";
constexpr COLORREF kBackground = RGB(32, 32, 32);
// Pixels moved by one scroll-arrow click.
constexpr int kLineStep = 32;

// Registers the class only once per process; ERROR_CLASS_ALREADY_EXISTS is also accepted.
// CS_DBLCLKS lets double-click messages arrive, and they are handled as presses.
bool RegisterRemoteClass(WNDPROC proc) {
    WNDCLASSW wc = {};
    if (GetClassInfoW(g_instance, kRemoteClass, &wc))
        return true;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kRemoteClass;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Carriage returns are dropped and characters above 0xFF become '?': L"é\r\n" becomes the bytes
// 0xE9 and '\n'.
std::string ToLatin1(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\r')
            continue; // the remote side takes LF
        out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return out;
}

// Each LF gains a preceding CR for the local clipboard; the reserve allows for about one line
// break per 16 bytes.
std::wstring FromLatin1(const std::string& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (unsigned char c : text) {
        if (c == '\n')
            out.push_back(L'\r');
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

} // namespace

CRemoteWindow::CRemoteWindow(CRfbConnection* connection, IRemoteWindowOwner* owner)
    : m_connection(connection), m_owner(owner) {}

CRemoteWindow::~CRemoteWindow() {
    if (m_cursor)
        DestroyIcon(m_cursor);
}

CRemoteWindow* CRemoteWindow::Open(CRfbConnection* connection, IRemoteWindowOwner* owner, const std::wstring& title) {
    if (!connection || !RegisterRemoteClass(WindowProc))
        return nullptr;
    // The object is passed as creation data, and WindowProc stores it in the window.
    CRemoteWindow* self = new (std::nothrow) CRemoteWindow(connection, owner);
    if (!self)
        return nullptr;
    HWND hwnd = CreateWindowExW(0, kRemoteClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL,
                                CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr, g_instance, self);
    if (!hwnd) {
        delete self;
        return nullptr;
    }
    // Sizing waits until the window exists, since FitToScreen reads its styles and m_hwnd.
    self->FitToScreen();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    // The current local clipboard is offered to the remote side as soon as the window opens.
    self->SendClipboard();
    return self;
}

void CRemoteWindow::Activate() {
    if (IsIconic(m_hwnd))
        ShowWindow(m_hwnd, SW_RESTORE);
    SetForegroundWindow(m_hwnd);
}

void CRemoteWindow::ScreenSize(int* width, int* height) {
    *width = 0;
    *height = 0;
    m_connection->WithSession([&](nxrfb::CClientSession& session) {
        *width = session.Framebuffer().width;
        *height = session.Framebuffer().height;
    });
}

// The window's client area as large as the screen, within the work area.
void CRemoteWindow::FitToScreen() {
    int width, height;
    ScreenSize(&width, &height);
    // This rectangle is used only if SystemParametersInfoW fails to fill it.
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT want = {0, 0, width > 0 ? width : 640, height > 0 ? height : 480};
    // Adds frame, caption and scroll bars to the wanted client size. For a 1920x1080 screen on a
    // 1920x1040 work area, the height is cut to 1040 and the scroll bars cover the rest.
    AdjustWindowRectEx(&want, GetWindowLongW(m_hwnd, GWL_STYLE), FALSE, GetWindowLongW(m_hwnd, GWL_EXSTYLE));
    int w = want.right - want.left;
    int h = want.bottom - want.top;
    if (w > work.right - work.left)
        w = work.right - work.left;
    if (h > work.bottom - work.top)
        h = work.bottom - work.top;
    SetWindowPos(m_hwnd, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateScrollBars();
}

void CRemoteWindow::UpdateScrollBars() {
    int width, height;
    ScreenSize(&width, &height);
    RECT client;
    GetClientRect(m_hwnd, &client);
    // The furthest origin that still shows the screen's right or bottom edge: a 1600-wide screen
    // in a 1000-wide client gives maxX 600, so enlarging the window pulls the view back instead of
    // showing space past the edge.
    int maxX = width - client.right > 0 ? width - client.right : 0;
    int maxY = height - client.bottom > 0 ? height - client.bottom : 0;
    m_originX = m_originX < maxX ? m_originX : maxX;
    m_originY = m_originY < maxY ? m_originY : maxY;
    SCROLLINFO si = {
        sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, width - 1, static_cast<UINT>(client.right), m_originX, 0};
    SetScrollInfo(m_hwnd, SB_HORZ, &si, TRUE);
    si.nMax = height - 1;
    si.nPage = static_cast<UINT>(client.bottom);
    si.nPos = m_originY;
    SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
}

void CRemoteWindow::Scroll(int bar, int code) {
    SCROLLINFO si = {sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hwnd, bar, &si);
    int pos = si.nPos;
    switch (code) {
    case SB_LINEUP:
        pos -= kLineStep;
        break;
    case SB_LINEDOWN:
        pos += kLineStep;
        break;
    case SB_PAGEUP:
        pos -= static_cast<int>(si.nPage);
        break;
    case SB_PAGEDOWN:
        pos += static_cast<int>(si.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = si.nTrackPos;
        break;
    default:
        break;
    }
    // The last position at which a full page still fits: nMax 1599 and nPage 1000 give 600, and
    // line, page and thumb moves are clamped to 0..600.
    int top = si.nMax - static_cast<int>(si.nPage) + 1;
    pos = pos > top ? top : pos;
    pos = pos < 0 ? 0 : pos;
    (bar == SB_HORZ ? m_originX : m_originY) = pos;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(m_hwnd, bar, &si, TRUE);
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void CRemoteWindow::ScreenUpdated(const RECT& r) {
    RECT shown = r;
    // Framebuffer coordinates become client coordinates by subtracting the scroll origin.
    OffsetRect(&shown, -m_originX, -m_originY);
    InvalidateRect(m_hwnd, &shown, FALSE);
}

void CRemoteWindow::ScreenResized() {
    FitToScreen();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void CRemoteWindow::SetTitle(const std::wstring& title) {
    SetWindowTextW(m_hwnd, title.c_str());
}

void CRemoteWindow::CursorChanged() {
    RebuildCursor();
    POINT p;
    GetCursorPos(&p);
    // The cursor is changed at once only when the pointer is over this window; otherwise
    // WM_SETCURSOR applies it later.
    if (WindowFromPoint(p) == m_hwnd)
        SetCursor(m_cursor ? m_cursor : LoadCursor(nullptr, IDC_ARROW));
}

// A cursor made from the remote cursor's image; the remote side draws none while we send
// pointer events ourselves.
void CRemoteWindow::RebuildCursor() {
    std::vector<uint32_t> argb;
    int w = 0, h = 0, hotX = 0, hotY = 0;
    // The cursor data is copied inside the session callback, and the icon is built outside it.
    m_connection->WithSession([&](nxrfb::CClientSession& session) {
        const nxrfb::SCursor& c = session.Cursor();
        w = c.width;
        h = c.height;
        hotX = c.hotX;
        hotY = c.hotY;
        argb = c.argb;
    });
    if (m_cursor) {
        DestroyIcon(m_cursor);
        m_cursor = nullptr;
    }
    // Missing or inconsistent data leaves m_cursor null, and the arrow is shown instead.
    if (w <= 0 || h <= 0 || argb.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
        return;
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof(header);
    header.bV5Width = w;
    // A negative height makes the bitmap top-down, so argb row 0 is the top row; the masks read
    // each pixel as ARGB.
    header.bV5Height = -h;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour)
        return;
    std::copy(argb.begin(), argb.end(), static_cast<uint32_t*>(bits));
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    if (mask) {
        ICONINFO info = {FALSE, static_cast<DWORD>(hotX), static_cast<DWORD>(hotY), mask, colour};
        // CreateIconIndirect copies both bitmaps, so both are deleted here whether or not it
        // succeeds.
        m_cursor = CreateIconIndirect(&info);
        DeleteObject(mask);
    }
    DeleteObject(colour);
}

void CRemoteWindow::Key(WPARAM vk, LPARAM lParam, bool down) {
    const unsigned scan = (lParam >> 16) & 0xFF;
    const bool extended = (lParam >> 24) & 1;
    // A key's identity is its scan code plus an extended flag in bit 8, with the virtual key in
    // the upper bits when the scan code is 0. Right Ctrl (scan 0x1D, extended) becomes 0x11D, so
    // its release is told apart from left Ctrl's.
    const unsigned slot = scan | (extended ? 0x100u : 0u) | (scan == 0 ? (static_cast<unsigned>(vk) << 16) : 0u);
    uint32_t keysym = 0;
    if (!down) {
        // A release sends the keysym recorded at press time, even if modifiers changed meanwhile;
        // a release with no recorded press is dropped.
        auto it = m_keysDown.find(slot);
        if (it == m_keysDown.end())
            return;
        keysym = it->second;
        m_keysDown.erase(it);
    } else {
        // AltGr is taken as the extended (right) Alt pressed while Ctrl is down.
        const bool altGr = vk == VK_MENU && extended && (GetKeyState(VK_CONTROL) & 0x8000);
        // Keys that make a character send that character, with Ctrl and Alt left out so that
        // Ctrl+C is Control_L and c; the others go by the table.
        const bool characterKey = (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == VK_SPACE ||
                                  (vk >= VK_OEM_1 && vk <= VK_OEM_102);
        if (characterKey) {
            BYTE state[256];
            GetKeyboardState(state);
            state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_RCONTROL] = 0;
            state[VK_MENU] = state[VK_LMENU] = state[VK_RMENU] = 0;
            wchar_t chars[4] = {};
            // Only a single produced character is used; dead keys and two-character results fall
            // through to the virtual-key table.
            if (ToUnicode(static_cast<UINT>(vk), scan, state, chars, 4, 0) == 1)
                keysym = nxrfb::KeysymFromCodePoint(chars[0]);
        }
        if (!keysym)
            keysym = nxrfb::KeysymFromVirtualKey(static_cast<unsigned>(vk), extended, altGr);
        if (!keysym)
            return;
        m_keysDown[slot] = keysym;
    }
    m_connection->SendKey(keysym, nxrfb::QemuScancode(scan, extended), down);
}

void CRemoteWindow::ReleaseKeys() {
    // Sends a release for every key still recorded as down, so the remote side is not left with
    // stuck keys.
    for (const auto& key : m_keysDown) {
        unsigned scan = key.first & 0xFF;
        m_connection->SendKey(key.second, nxrfb::QemuScancode(scan, (key.first & 0x100) != 0), false);
    }
    m_keysDown.clear();
}

void CRemoteWindow::Pointer(LPARAM lParam, uint8_t extraButtons) {
    // Client coordinates plus the scroll origin give framebuffer coordinates.
    int x = GET_X_LPARAM(lParam) + m_originX;
    int y = GET_Y_LPARAM(lParam) + m_originY;
    m_connection->SendPointer(x, y, static_cast<uint8_t>(m_buttons | extraButtons));
    // Extra buttons, used for the wheel, are a press followed by an immediate release at the same
    // point.
    if (extraButtons)
        m_connection->SendPointer(x, y, m_buttons);
}

void CRemoteWindow::SendClipboard() {
    // A sequence number equal to m_ownClipboard means the clipboard still holds text this window
    // set from ServerText, so it is not echoed back.
    if (GetClipboardSequenceNumber() == m_ownClipboard || !IsClipboardFormatAvailable(CF_UNICODETEXT) ||
        !OpenClipboard(m_hwnd))
        return;
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The scan for the terminator stays within GlobalSize, so text lacking one is still
            // bounded.
            SIZE_T cap = GlobalSize(data) / sizeof(wchar_t);
            SIZE_T n = 0;
            while (n < cap && p[n])
                ++n;
            text.assign(p, n);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (!text.empty())
        m_connection->SendCutText(ToLatin1(text));
}

void CRemoteWindow::ServerText(const std::string& latin1) {
    std::wstring text = FromLatin1(latin1);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return;
    if (wchar_t* p = static_cast<wchar_t*>(GlobalLock(memory))) {
        std::copy(text.begin(), text.end(), p);
        p[text.size()] = 0;
        GlobalUnlock(memory);
    }
    if (!OpenClipboard(m_hwnd)) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // After a successful SetClipboardData the system owns the memory; it is freed here only on
    // failure.
    if (!SetClipboardData(CF_UNICODETEXT, memory))
        GlobalFree(memory);
    CloseClipboard();
    // Recorded after closing, so SendClipboard can recognise this window's own write.
    m_ownClipboard = GetClipboardSequenceNumber();
}

LRESULT CALLBACK CRemoteWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no object and go to DefWindowProcW.
    auto* self = reinterpret_cast<CRemoteWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<CRemoteWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hwnd = hwnd;
    }
    if (!self)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The pointer is cleared before the delete so nothing later reaches a freed object.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        LRESULT result = DefWindowProcW(hwnd, msg, wParam, lParam);
        delete self;
        return result;
    }
    return self->Handle(msg, wParam, lParam);
}

LRESULT CRemoteWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        ImmAssociateContext(m_hwnd, nullptr); // keys go to the remote PC, not to our IME
        AddClipboardFormatListener(m_hwnd);
        return 0;
    case WM_DESTROY:
        RemoveClipboardFormatListener(m_hwnd);
        // Keys are released while the connection is still in use, and the owner is cleared so it
        // is told only once.
        ReleaseKeys();
        if (m_owner)
            m_owner->OnRemoteWindowGone();
        m_owner = nullptr;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        RECT client;
        GetClientRect(m_hwnd, &client);
        m_connection->WithSession([&](nxrfb::CClientSession& session) {
            // The painter draws the framebuffer from the scroll origin, with kBackground around
            // it.
            PaintFullSize(dc, client, session.Framebuffer(), m_originX, m_originY, kBackground);
        });
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Painting covers the whole client area, so skipping the erase avoids flicker.
        return 1;
    case WM_SIZE:
        UpdateScrollBars();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_SETCURSOR:
        // Only the client area takes the remote cursor; frame and scroll bars keep their own.
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(m_cursor ? m_cursor : LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Key(wParam, lParam, true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        Key(wParam, lParam, false);
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        return 0; // sent as keys already
    case WM_KILLFOCUS:
        // The window loses sight of key releases once focus has gone.
        ReleaseKeys();
        return 0;
    case WM_SETFOCUS:
    case WM_CLIPBOARDUPDATE:
        // Both gaining focus and a local clipboard change offer the clipboard text to the remote
        // side.
        SendClipboard();
        return 0;
    case WM_MOUSEMOVE:
        Pointer(lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        // Capture keeps release messages coming when the pointer leaves the window. Bits 1, 2 and
        // 4 are the left, middle and right buttons.
        SetCapture(m_hwnd);
        m_buttons |= msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK   ? 1
                     : msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK ? 2
                                                                        : 4;
        Pointer(lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        m_buttons &= static_cast<uint8_t>(~(msg == WM_LBUTTONUP ? 1 : msg == WM_MBUTTONUP ? 2 : 4));
        // Capture is released only after the last button goes up.
        if (!m_buttons)
            ReleaseCapture();
        Pointer(lParam);
        return 0;
    case WM_MOUSEWHEEL: {
        POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Wheel messages carry screen coordinates, so they are converted to client coordinates
        // first.
        ScreenToClient(m_hwnd, &p);
        int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        int notches = delta / WHEEL_DELTA;
        if (notches == 0)
            notches = delta > 0 ? 1 : -1;
        for (int i = 0; i < (notches > 0 ? notches : -notches); ++i)
            Pointer(MAKELPARAM(p.x, p.y), notches > 0 ? 8 : 16);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, msg, wParam, lParam);
}

} // namespace nxocx
