/*
 * Runs one list item's connection and draws its screen. Start and Stop bracket a CRfbConnection,
 * and Start always stops first. Stop closes the operating window, frees the connection, then drops
 * the thumbnail. PaintScreen renders a cached 32-bit DIB at the fitted size and copies it out. The
 * DIB is redrawn from the framebuffer only while m_dirty is set, which Start, MarkDirty and a size
 * change set and a successful draw clears.
 */
#include "component/ListItem.h"

#include <new>

#include "component/ScreenPainter.h"

namespace nxocx {

CListItem::~CListItem() {
    Stop();
}

bool CListItem::Start(const SRfbParams& params) {
    // Stopping first drops any earlier connection, operating window and thumbnail, so a restart
    // never keeps the old ones.
    Stop();
    // With nothrow, a failed allocation gives null and is handled like a failed start, leaving no
    // connection.
    m_connection.reset(new (std::nothrow) CRfbConnection(this));
    if (!m_connection || !m_connection->Start(params)) {
        m_connection.reset();
        return false;
    }
    m_dirty = true;
    return true;
}

void CListItem::Stop() {
    // The window is closed before the connection is freed, since it was opened with the raw
    // connection pointer.
    CloseRemote();
    m_connection.reset(); // ends and joins the thread, frees the session and its framebuffer
    m_thumbnail.Close();
    m_thumbWidth = m_thumbHeight = 0;
    m_dirty = false;
}

bool CListItem::RenderThumbnail(int width, int height) {
    if (!m_connection || width <= 0 || height <= 0)
        return false;
    if (!m_thumbnail.IsValid() || width != m_thumbWidth || height != m_thumbHeight) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so row 0 is the top of the thumbnail.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        *m_thumbnail.Receive() = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!m_thumbnail.IsValid())
            return false;
        m_thumbWidth = width;
        m_thumbHeight = height;
        m_dirty = true;
    }
    if (!m_dirty)
        return true;
    bool drawn = false;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory)
        return false;
    HGDIOBJ old = SelectObject(memory, m_thumbnail.Get());
    m_connection->WithSession([&](nxrfb::CClientSession& session) {
        const nxrfb::CFramebuffer& fb = session.Framebuffer();
        // An empty framebuffer means no screen yet: drawn stays false, so m_dirty stays set and
        // the next paint tries again.
        if (fb.width <= 0 || fb.height <= 0)
            return;
        RECT box = {0, 0, width, height};
        PaintFitted(memory, box, fb, RGB(0, 0, 0));
        drawn = true;
    });
    SelectObject(memory, old);
    DeleteDC(memory);
    if (drawn)
        m_dirty = false;
    return drawn;
}

bool CListItem::PaintScreen(HDC dc, const RECT& box, COLORREF back) {
    if (!m_connection || state != EState::Connected)
        return false;
    int width = 0, height = 0;
    m_connection->WithSession([&](nxrfb::CClientSession& session) {
        width = session.Framebuffer().width;
        height = session.Framebuffer().height;
    });
    RECT fitted = FitRect(box, width, height);
    // The thumbnail is rendered at exactly the fitted size, so the BitBlt below copies it one to
    // one.
    if (IsRectEmpty(&fitted) || !RenderThumbnail(fitted.right - fitted.left, fitted.bottom - fitted.top))
        return false;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return false;
    HGDIOBJ old = SelectObject(memory, m_thumbnail.Get());
    BitBlt(dc, fitted.left, fitted.top, m_thumbWidth, m_thumbHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    // The bands beside the fitted screen.
    HBRUSH brush = CreateSolidBrush(back);
    // Top and bottom bands span the box width, side bands only the fitted height. Example: box
    // {0,0,200,100} and fitted {33,0,167,100} give empty top and bottom bands and sides
    // {0,0,33,100} and {167,0,200,100}.
    RECT parts[4] = {{box.left, box.top, box.right, fitted.top},
                     {box.left, fitted.bottom, box.right, box.bottom},
                     {box.left, fitted.top, fitted.left, fitted.bottom},
                     {fitted.right, fitted.top, box.right, fitted.bottom}};
    for (const RECT& part : parts)
        if (!IsRectEmpty(&part))
            FillRect(dc, &part, brush);
    DeleteObject(brush);
    return true;
}

size_t CListItem::ScreenBytes() {
    // Four bytes per pixel for both. Example: a 160x120 thumbnail and a framebuffer of stride 1920
    // and height 1080 give 76,800 + 8,294,400 bytes.
    size_t bytes = static_cast<size_t>(m_thumbWidth) * static_cast<size_t>(m_thumbHeight) * 4;
    if (m_connection)
        m_connection->WithSession([&](nxrfb::CClientSession& session) {
            const nxrfb::CFramebuffer& fb = session.Framebuffer();
            bytes += static_cast<size_t>(fb.stride) * static_cast<size_t>(fb.height) * 4;
        });
    return bytes;
}

bool CListItem::OpenRemote(const std::wstring& title) {
    if (state != EState::Connected || !m_connection)
        return false;
    if (m_remote) {
        m_remote->Activate();
        return true;
    }
    // The tile's connection is view-only; while the operating window is open it sends input.
    m_connection->SetViewOnly(false);
    m_remote = CRemoteWindow::Open(m_connection.get(), this, title);
    if (!m_remote)
        m_connection->SetViewOnly(true);
    return m_remote != nullptr;
}

void CListItem::CloseRemote() {
    if (CRemoteWindow* remote = m_remote) {
        // Cleared before Close, so an OnRemoteWindowGone call during Close has nothing left to
        // clear.
        m_remote = nullptr;
        remote->Close();
    }
    if (m_connection)
        m_connection->SetViewOnly(true);
}

void CListItem::OnRemoteWindowGone() {
    m_remote = nullptr;
    if (m_connection)
        m_connection->SetViewOnly(true);
}

} // namespace nxocx
