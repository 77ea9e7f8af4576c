// The list control: many remote PCs at once, one tile each, one current. Each item holds its
// own view-only (shared) connection on its own thread (CListItem); the tile shows the live
// screen scaled to it, the host and the state. Lists are connection-list files (records/).
//
// An item position is two 16-bit values, as the shell passes them: the first (the low half of
// an event parameter) is the item's index in list order, from 0; the second is not used and is
// 0 in what the control reports. A negative first value (the shell's -1, -1) means the current
// item. The index does not change when the grid reflows; it changes when an item before it is
// deleted.
//
// Under the simulation hook attempts are pretended, one at a time, each completing on the
// control's timer, without any network.
#include "component/NetSocket.h"
// (the socket headers first)
#include <deque>
#include <memory>
#include <new>

#include "component/Control.h"
#include "component/ControlFactory.h"
#include "component/FacePainter.h"
#include "component/Dialogs.h"
#include "component/ListItem.h"
#include "component/NerixHooks.h"
#include "component/NerixIds.h"
#include "component/PowerOn.h"
#include "component/TileGrid.h"
#include "records/ListFile.h"

namespace nxocx {
namespace {

constexpr UINT kTick = 300;          // the control's timer: pretended steps, auto-scroll
constexpr int kAutoScrollTicks = 20; // a page every 6 seconds
// Passed to each item's connection as its receive size: 64 × 1024 = 65536 bytes.
constexpr size_t kItemReceiveChunk = 64 * 1024;
// At four bytes a pixel, 4096 × 4096 × 4 = 67108864 bytes is the largest screen one item may hold.
constexpr int kItemMaxDesktopSide = 4096; // a framebuffer of at most 64 MB per item
// 0x7FFF is 32767, the largest positive short; OpenList stops there, so GetItemCount's cast to
// short keeps the count.
constexpr int kMaxItems = 0x7FFF;         // counts are 16-bit
constexpr COLORREF kBackground = RGB(40, 44, 52);
constexpr COLORREF kTileBack = RGB(58, 64, 76);
constexpr COLORREF kCurrentBack = RGB(70, 96, 150);
constexpr COLORREF kCurrentFrame = RGB(255, 200, 40);
constexpr COLORREF kScreenBack = RGB(16, 16, 16);

// Keeps what code page 932 can show: the rest becomes '?' as the shell would show it anyway.
std::wstring ShowableIn932(const std::wstring& text) {
    // The result is what the narrow conversion gives back from the wide text, so characters it
    // cannot hold come back as it maps them.
    return FromAnsi(ToAnsi(text));
}

// A desktop name as sent (UTF-8, else Latin-1), as far as code page 932 shows it.
std::wstring DesktopNameText(const std::string& bytes) {
    // The first call only measures, and with MB_ERR_INVALID_CHARS it returns 0 for bytes that are
    // not valid UTF-8. Such bytes, and empty input, take the byte-per-character path. For example,
    // a lone 0xE9 becomes U+00E9.
    int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out;
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], size);
    } else {
        for (unsigned char c : bytes)
            out.push_back(static_cast<wchar_t>(c));
    }
    return ShowableIn932(out);
}

const wchar_t* QualityName(int quality) {
    static const wchar_t* const kNames[] = {L"HI", L"MID", L"LOW", L"なし"};
    // A quality below 0 or above 3 shows the same name as 3.
    return kNames[quality >= 0 && quality <= 3 ? quality : 3];
}

// A path as the shell may pass it: upper case, maybe still in quotation marks.
std::wstring Unquoted(std::wstring path) {
    const wchar_t* blanks = L" \t";
    // Spaces and tabs are trimmed from both ends; a string of blanks only becomes empty. For
    // example, `  "C:\A.NXL" ` becomes `"C:\A.NXL"` and then `C:\A.NXL`. A lone quotation mark is
    // kept, as are blanks inside the marks.
    size_t begin = path.find_first_not_of(blanks);
    size_t end = path.find_last_not_of(blanks);
    path = begin == std::wstring::npos ? std::wstring() : path.substr(begin, end - begin + 1);
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = path.substr(1, path.size() - 2);
    return path;
}

// Owns the items in list order, the current index, the grid row at the top and a queue of
// pretended steps. As IListItemOwner it is told when an item's connection has notices, and handles
// them on its own thread. Items are found again by id after every event fired, because a handler
// may change or delete the list.
class CListControl final : public CControlBase, public IListItemOwner {
public:
    CListControl() : CControlBase(NERIX_KIND_LIST, CLSID_NerixList, DIID_NerixListEvents, L"List", &Operations()) {}

    ~CListControl() override {
        m_items.clear(); // each item ends its connection
    }

    // Only the two Get operations named here are taken; any other name returns false and changes
    // nothing. The timer is updated because auto-scroll needs it running.
    bool ApplyStateDefault(const std::string& operation, long value) override {
        if (operation == "GetFullScreen")
            m_fullScreen = value != 0;
        else if (operation == "GetAutoScroll")
            m_autoScroll = value != 0;
        else
            return false;
        UpdateTimer();
        return true;
    }

    void CompletePending() override {
        // The reference keeps the control alive while event handlers fired by FinishStep run. Each
        // FinishStep pops one step and may begin the next, so the loop drains the whole queue,
        // firing events for each step.
        CComRef<CControlBase> keep(this);
        while (!m_pending.empty())
            FinishStep();
    }

    bool CopyScreen(std::vector<uint32_t>* pixels, int* width, int* height) override {
        // Only the current item's screen is copied. With no current item, or no connection, the
        // result is false.
        CListItem* item = m_current >= 0 ? ItemAt(m_current) : nullptr;
        return item && item->Connection() && item->Connection()->CopyScreen(pixels, width, height);
    }

    HWND RemoteWindow() const override {
        // The first item in list order with a remote window open gives the answer.
        for (const auto& item : m_items)
            if (item->Remote())
                return item->Remote()->Window();
        return nullptr;
    }

    // IListItemOwner: on our thread, from an item's connection.
    void OnItemNotices(CListItem* item) override {
        CComRef<CControlBase> keep(this);
        const unsigned id = item->Id();
        if (!item->Connection())
            return;
        // All notices are taken at once and then handled in order. The rest are dropped once the
        // item or its connection is gone.
        for (const SRfbNotice& notice : item->Connection()->TakeNotices()) {
            item = ItemById(id); // an event handler may have deleted it
            if (!item || !item->Connection())
                return;
            Handle(item, notice);
        }
    }

protected:
    void OnTimer() override {
        // At most one pretended step completes per tick, so queued steps finish about 300 ms
        // apart.
        if (!m_pending.empty())
            FinishStep();
        // The tick count only grows while auto-scroll is on, and it restarts at each page.
        if (m_autoScroll && ++m_scrollTicks >= kAutoScrollTicks) {
            m_scrollTicks = 0;
            STileGeometry g = Grid();
            int next = NextPageRow(g, m_firstRow);
            // When NextPageRow gives back the same row, nothing is repainted.
            if (next != m_firstRow) {
                m_firstRow = next;
                Invalidate();
            }
        }
        // The timer stops when no step is pending and auto-scroll is off.
        UpdateTimer();
    }

    void OnClick(int x, int y) override {
        int index = TileAt(Grid(), m_firstRow, Count(), x, y);
        // TileAt gives -1 outside any tile, so clicks there do nothing.
        if (index >= 0)
            Select(index);
    }

    // Asking for arrows and Tab keeps them from moving the host's dialog focus, so OnKey receives
    // them.
    UINT DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTTAB; }

    void OnKey(UINT key) override {
        ETileKey move;
        switch (key) {
        case VK_LEFT:
            move = ETileKey::Left;
            break;
        case VK_RIGHT:
            move = ETileKey::Right;
            break;
        case VK_UP:
            move = ETileKey::Up;
            break;
        case VK_DOWN:
            move = ETileKey::Down;
            break;
        case VK_TAB:
            // GetKeyState is negative while the key is down, so Shift+Tab moves back.
            move = GetKeyState(VK_SHIFT) < 0 ? ETileKey::Previous : ETileKey::Next;
            break;
        case VK_HOME:
            move = ETileKey::Home;
            break;
        case VK_END:
            move = ETileKey::End;
            break;
        case VK_PRIOR:
            move = ETileKey::PageUp;
            break;
        case VK_NEXT:
            move = ETileKey::PageDown;
            break;
        default:
            return;
        }
        // Select ignores an index that is out of range or already current.
        Select(MoveCurrent(Grid(), m_current, Count(), move));
    }

    void Paint(HDC target, const RECT& client) override {
        // Drawn off-screen first: tiles redraw often.
        int width = client.right - client.left, height = client.bottom - client.top;
        HDC dc = CreateCompatibleDC(target);
        // The bitmap is at least 1 × 1. If the memory DC or the bitmap cannot be made, the tiles
        // are drawn straight onto the target.
        HBITMAP back = dc ? CreateCompatibleBitmap(target, width > 0 ? width : 1, height > 0 ? height : 1) : nullptr;
        HGDIOBJ old = back ? SelectObject(dc, back) : nullptr;
        HDC draw = back ? dc : target;
        PaintTiles(draw, client);
        if (back) {
            BitBlt(target, client.left, client.top, width, height, dc, 0, 0, SRCCOPY);
            // The old bitmap is selected back before the bitmap is deleted, because GDI does not
            // delete a bitmap still selected into a DC.
            SelectObject(dc, old);
            DeleteObject(back);
        }
        if (dc)
            DeleteDC(dc);
    }

private:
    // The dispatch table: each operation's signature with its handler.
    static const std::vector<COperation>& Operations();

    // One pretended step: the item's id, and whether it connects or disconnects. An id, not a
    // pointer, is kept so a deleted item is simply not found.
    struct CStep {
        unsigned id;
        bool connect;
    };

    int Count() const { return static_cast<int>(m_items.size()); }
    // No bounds check is made here; callers pass an index from 0 to Count() - 1.
    CListItem* ItemAt(int index) const { return m_items[static_cast<size_t>(index)].get(); }
    int IndexOf(unsigned id) const {
        // A linear search; -1 when no item has the id, which is how a deleted item shows up.
        for (int i = 0; i < Count(); ++i)
            if (ItemAt(i)->Id() == id)
                return i;
        return -1;
    }
    CListItem* ItemById(unsigned id) const {
        int index = IndexOf(id);
        return index >= 0 ? ItemAt(index) : nullptr;
    }
    std::vector<unsigned> Ids() const {
        std::vector<unsigned> ids;
        for (const auto& item : m_items)
            ids.push_back(item->Id());
        return ids;
    }
    // The item a position names (see the top of the file), or -1.
    int Resolve(short first) const {
        // With three items, Resolve(-1) gives m_current (itself -1 when the list is empty),
        // Resolve(2) gives 2 and Resolve(5) gives -1.
        if (first < 0)
            return m_current;
        return first < Count() ? first : -1;
    }
    // Index 7 becomes 0x00000007: the low word is the index, the high word 0.
    static long Position(int index) { return MAKELONG(static_cast<WORD>(index), 0); }

    const CStep* PendingOf(const CListItem* item) const {
        // Queue never adds a second step for an item that has one, so the first match is the only
        // one.
        for (const CStep& step : m_pending)
            if (step.id == item->Id())
                return &step;
        return nullptr;
    }
    bool IsConnected(const CListItem* item) const {
        // Under simulation only the pretended flag counts, whatever the item's real state.
        return SimulateConnections() ? item->simulatedConnected : item->state == CListItem::EState::Connected;
    }
    int ConnectedCount() const {
        int connected = 0;
        for (const auto& item : m_items)
            connected += IsConnected(item.get()) ? 1 : 0;
        return connected;
    }
    // Idle or failed, and nothing under way.
    bool CanConnect(int index) const {
        const CListItem* item = ItemAt(index);
        // A pretended connect is refused while the item has a queued step or is already connected.
        if (SimulateConnections())
            return !PendingOf(item) && !item->simulatedConnected;
        return item->state == CListItem::EState::Idle || item->state == CListItem::EState::Failed;
    }

    std::wstring StateText(const CListItem* item) const {
        if (SimulateConnections()) {
            if (const CStep* step = PendingOf(item))
                return step->connect ? L"接続中…" : L"切断中…";
            return item->simulatedConnected ? L"接続" : L"未接続";
        }
        switch (item->state) {
        case CListItem::EState::Connecting:
            return L"接続中…";
        case CListItem::EState::Connected:
            return L"接続";
        case CListItem::EState::Failed:
            // A failed item shows its end reason, followed by a colon and the server's own text
            // when the server sent one.
            return item->serverReason.empty() ? std::wstring(EndReasonText(item->reason))
                                              : std::wstring(EndReasonText(item->reason)) + L": " + item->serverReason;
        case CListItem::EState::Idle:
            break;
        }
        return L"未接続";
    }

    STileGeometry Grid() const {
        RECT client = {};
        // With no window the client size stays 0 × 0 for LayOutTiles.
        if (Window())
            GetClientRect(Window(), &client);
        return LayOutTiles(client.right - client.left, client.bottom - client.top, Count());
    }
    RECT TileRect(const STileGeometry& g, int index) const {
        // The row is counted from m_firstRow, so tiles above it get a negative top. For example,
        // with 4 columns, index 9 and m_firstRow 1, the row is 2 - 1 = 1 and the column is 1.
        int row = index / g.columns - m_firstRow, column = index % g.columns;
        return RECT{column * g.tileWidth, row * g.tileHeight, (column + 1) * g.tileWidth, (row + 1) * g.tileHeight};
    }
    void InvalidateItem(int index) {
        if (!Window() || index < 0)
            return;
        RECT rc = TileRect(Grid(), index);
        // Nothing is erased first, since PaintTiles fills the whole area itself.
        InvalidateRect(Window(), &rc, FALSE);
    }

    void UpdateTimer() {
        // The timer runs while pretended steps wait or auto-scroll is on.
        if (!m_pending.empty() || m_autoScroll)
            StartTimer(kTick);
        else
            StopTimer();
    }

    void Select(int index) {
        if (index < 0 || index >= Count() || index == m_current)
            return;
        m_current = index;
        STileGeometry g = Grid();
        // The view scrolls just far enough for the new current item's row to show.
        m_firstRow = FirstRowShowing(g, m_firstRow, index / g.columns);
        Invalidate();
        FireStatusChanged(NXLIST_CURRENTCHANGED, Position(index));
    }

    // --- connections ---

    bool Connect(int index) {
        if (index < 0 || !CanConnect(index))
            return false;
        CListItem* item = ItemAt(index);
        // Under simulation nothing touches the network; the step is queued and completes on the
        // timer.
        if (SimulateConnections())
            return Queue(item, true);
        const unsigned id = item->Id();
        SRfbParams params;
        params.hostText = ToAnsi(item->host);
        params.password = ToAnsi(item->password);
        params.quality = item->quality;
        // Every list connection is view-only, whatever the item holds.
        params.viewOnly = true;
        params.forceEncoding = ForcedEncoding();
        params.receiveChunk = kItemReceiveChunk;
        params.maxDesktopSide = kItemMaxDesktopSide;
        if (HandshakeTimeout())
            params.handshakeTimeoutMs = HandshakeTimeout();
        item->reason = EEndReason::None;
        item->serverReason.clear();
        item->remoteName.clear();
        // Old end reasons are cleared and the item is marked Connecting before Start, so the tile
        // and the event handler see the attempt.
        item->state = CListItem::EState::Connecting;
        // A refused host never reaches Start.
        bool started = !IsHostRefused(item->host) && item->Start(params);
        InvalidateItem(index);
        FireStatusChanged(NXLIST_CONNECTING, Position(index));
        if (!started) {
            // The Connecting event's handler may have deleted the item or changed its state. Only
            // an item still Connecting is ended as Refused.
            item = ItemById(id);
            if (item && item->state == CListItem::EState::Connecting)
                Ended(item, EEndReason::Refused, std::wstring());
            return false;
        }
        return true;
    }

    void Disconnect(int index) {
        if (index < 0)
            return;
        CListItem* item = ItemAt(index);
        if (SimulateConnections()) {
            Queue(item, false);
            return;
        }
        // Only an item that is Connecting or Connected is stopped; Idle and Failed items are left
        // alone.
        if (item->state != CListItem::EState::Connecting && item->state != CListItem::EState::Connected)
            return;
        const unsigned id = item->Id();
        // The event fires before anything stops, and its handler may delete the item or end it. So
        // the item is found again by id and checked again.
        FireStatusChanged(NXLIST_DISCONNECTING, Position(index));
        item = ItemById(id);
        if (!item || (item->state != CListItem::EState::Connecting && item->state != CListItem::EState::Connected))
            return;
        item->Stop();
        item->state = CListItem::EState::Idle;
        Journal(Prefix() + " [Net] " + std::to_string(IndexOf(id)) + " disconnected");
        InvalidateItem(IndexOf(id));
        // The status is cleared first. The item's position is then sent only if it still exists
        // after that handler.
        FireStatusChanged(NXLIST_STATUSCLEAR, 0);
        if (int now = IndexOf(id); now >= 0)
            FireStatusChanged(NXLIST_ITEMDISCONNECTED, Position(now));
    }

    // The connection ended on its own (failure, server gone): only this item.
    void Ended(CListItem* item, EEndReason reason, const std::wstring& serverReason) {
        const unsigned id = item->Id();
        // Read before the state is overwritten with Failed. Only an item ending an attempt clears
        // the Connecting status that Connect fired.
        bool wasConnecting = item->state == CListItem::EState::Connecting;
        item->Stop();
        item->state = CListItem::EState::Failed;
        item->reason = reason;
        item->serverReason = serverReason;
        int index = IndexOf(id);
        Journal(Prefix() + " [Net] " + std::to_string(index) + " ended " + EndReasonWord(reason));
        InvalidateItem(index);
        if (wasConnecting)
            FireStatusChanged(NXLIST_STATUSCLEAR, 0);
        if (int now = IndexOf(id); now >= 0)
            FireStatusChanged(NXLIST_ITEMDISCONNECTED, Position(now));
    }

    void Handle(CListItem* item, const SRfbNotice& notice) {
        // The index is taken once; the events below use a fresh IndexOf after each handler.
        const int index = IndexOf(item->Id());
        switch (notice.kind) {
        case SRfbNotice::Connected: {
            item->state = CListItem::EState::Connected;
            item->remoteName = DesktopNameText(notice.text);
            item->connectedAt = GetTickCount();
            // A MAC address learned from the connection is stored against the host for
            // ShowInformation and power-on.
            std::wstring mac = item->Connection()->LearnedMac();
            if (!mac.empty())
                RememberMac(item->host, mac);
            // Marked dirty so the tile's scaled copy of the screen is redrawn.
            item->MarkDirty();
            Journal(Prefix() + " [Net] " + std::to_string(index) + " connected");
            InvalidateItem(index);
            const unsigned id = item->Id();
            FireStatusChanged(NXLIST_STATUSCLEAR, 0);
            if (int now = IndexOf(id); now >= 0)
                FireStatusChanged(NXLIST_ITEMCONNECTED, Position(now));
            break;
        }
        case SRfbNotice::Name:
            item->remoteName = DesktopNameText(notice.text);
            if (item->Remote())
                item->Remote()->SetTitle(RemoteTitle(item));
            break;
        case SRfbNotice::Updated:
        case SRfbNotice::Resized:
            item->MarkDirty();
            InvalidateItem(index);
            if (item->Remote()) {
                if (notice.kind == SRfbNotice::Updated)
                    item->Remote()->ScreenUpdated(notice.rect);
                else
                    item->Remote()->ScreenResized();
            }
            break;
        case SRfbNotice::Cursor:
            if (item->Remote())
                item->Remote()->CursorChanged();
            break;
        case SRfbNotice::CutText:
            if (item->Remote())
                item->Remote()->ServerText(notice.text);
            break;
        case SRfbNotice::Bell:
            break; // many PCs at once: no sound for each
        // A UserDisconnect end is ignored, since Disconnect has already set the item Idle and
        // fired its events.
        case SRfbNotice::Ended:
            if (notice.reason != EEndReason::UserDisconnect)
                Ended(item, notice.reason, DesktopNameText(notice.serverReason));
            break;
        }
    }

    std::wstring RemoteTitle(const CListItem* item) const {
        // For host "pc1" with no desktop name, the title is "pc1 - Nerix".
        return (item->remoteName.empty() ? item->host : item->remoteName) + L" - Nerix";
    }

    bool RemoteControl(int index) {
        if (index < 0)
            return false;
        CListItem* item = ItemAt(index);
        if (SimulateConnections()) {
            // A pretended connection has no screen: the remote control is pretended too.
            if (!item->simulatedConnected)
                return false;
            ShowMessage(L"リモートコントロール: " + item->host + L" (模擬接続)");
            return true;
        }
        // A real remote window opens only on a connected item with a connection.
        if (item->state != CListItem::EState::Connected || !item->Connection())
            return false;
        bool opened = item->OpenRemote(RemoteTitle(item));
        Journal(Prefix() + (opened ? " [Remote] open" : " [Remote] failed"));
        return opened;
    }

    // --- pretended connections ---

    bool Queue(CListItem* item, bool connect) {
        // A step is refused when the item already has one queued, or is already in the state asked
        // for.
        if (PendingOf(item) || item->simulatedConnected == connect)
            return false;
        m_pending.push_back({item->Id(), connect});
        Invalidate();
        // Only the first step in an empty queue begins here; later ones begin from FinishStep. For
        // example, connecting A and then B begins A now and B about a tick later.
        if (m_pending.size() == 1)
            BeginStep();
        return true;
    }

    void BeginStep() {
        const CStep& step = m_pending.front();
        UpdateTimer();
        FireStatusChanged(step.connect ? NXLIST_CONNECTING : NXLIST_DISCONNECTING, Position(IndexOf(step.id)));
    }

    void FinishStep() {
        // The step is copied because pop_front destroys the front.
        CStep step = m_pending.front();
        m_pending.pop_front();
        CListItem* item = ItemById(step.id);
        // A deleted item is not updated, but the status is still cleared and the next step begun.
        if (item)
            item->simulatedConnected = step.connect;
        UpdateTimer();
        Invalidate();
        FireStatusChanged(NXLIST_STATUSCLEAR, 0);
        if (int index = IndexOf(step.id); index >= 0)
            FireStatusChanged(step.connect ? NXLIST_ITEMCONNECTED : NXLIST_ITEMDISCONNECTED, Position(index));
        if (!m_pending.empty())
            BeginStep();
    }

    // --- deleting and lists ---

    void DeleteItem(int index) {
        if (index < 0)
            return;
        const unsigned id = ItemAt(index)->Id();
        // The in-progress step is the front one. Removing it must clear the status and begin the
        // next step.
        bool wasActive = !m_pending.empty() && m_pending.front().id == id;
        for (auto it = m_pending.begin(); it != m_pending.end();)
            it = it->id == id ? m_pending.erase(it) : it + 1;
        if (!SimulateConnections())
            Disconnect(index);
        // Disconnect fires events whose handlers may delete or move the item, so it is found again
        // by id.
        index = IndexOf(id);
        if (index < 0)
            return;
        m_items.erase(m_items.begin() + index);
        // With items 0–4 and current 3, deleting 1 makes current 2. With current 4, deleting 4
        // makes it 3. Deleting the only item makes current -1.
        if (m_current > index || m_current >= Count())
            --m_current;
        ClampFirstRow();
        UpdateTimer();
        Invalidate();
        if (wasActive) {
            FireStatusChanged(NXLIST_STATUSCLEAR, 0);
            if (!m_pending.empty())
                BeginStep();
        }
        // The event carries the index the item had before removal.
        FireStatusChanged(NXLIST_ITEMDELETED, Position(index));
    }

    void DeleteAll() {
        bool busy = !m_pending.empty();
        m_pending.clear();
        if (!SimulateConnections())
            for (unsigned id : Ids())
                Disconnect(IndexOf(id));
        ReplaceItems({});
        if (busy)
            FireStatusChanged(NXLIST_STATUSCLEAR, 0);
        FireStatusChanged(NXLIST_LISTCHANGED, 0);
    }

    void ReplaceItems(std::vector<std::unique_ptr<CListItem>> items) {
        m_items.swap(items);
        // The old items are destroyed here, after the new list is in place.
        items.clear(); // the old items end their connections quietly
        // The first item becomes current, or -1 for an empty list.
        m_current = m_items.empty() ? -1 : 0;
        m_firstRow = 0;
        UpdateTimer();
        Invalidate();
    }

    void ClampFirstRow() {
        STileGeometry g = Grid();
        // With 5 rows and 3 shown, the last first row is 2, so a first row of 4 becomes 2. With no
        // more rows than shown it becomes 0.
        int last = g.rows - g.rowsShown;
        if (m_firstRow > last)
            m_firstRow = last > 0 ? last : 0;
    }

    bool OpenList(const std::wstring& file) {
        std::wstring path = Unquoted(file);
        // An empty path asks the user. Cancelling, or a file that cannot be read, returns false
        // with the current list unchanged.
        if (path.empty() && !AskOpenFile(L"接続情報 [読込]", &path))
            return false;
        std::vector<ConnectionRecord> records;
        if (!CListFile::Read(ToAnsi(path).c_str(), records))
            return false;
        // The new items are all built before the current list is touched. The list is cut at
        // kMaxItems, and a failed allocation returns false leaving the list as it was.
        std::vector<std::unique_ptr<CListItem>> items;
        for (const ConnectionRecord& record : records) {
            if (static_cast<int>(items.size()) >= kMaxItems)
                break;
            // Ids come from m_nextId, which only grows, so an id is never given to a second item.
            std::unique_ptr<CListItem> item(new (std::nothrow) CListItem(m_nextId++, this));
            if (!item)
                return false;
            item->host = FromAnsi(record.host.Str());
            item->password = FromAnsi(record.password.Str());
            item->quality = record.quality;
            item->transport = record.transport;
            items.push_back(std::move(item));
        }
        // The status is cleared afterwards only if something was pending, connecting or connected
        // in the list being replaced.
        bool busy = !m_pending.empty() || ConnectedCount() > 0;
        for (const auto& item : m_items)
            busy = busy || item->state == CListItem::EState::Connecting;
        m_pending.clear();
        ReplaceItems(std::move(items));
        if (busy)
            FireStatusChanged(NXLIST_STATUSCLEAR, 0);
        FireStatusChanged(NXLIST_LISTCHANGED, 0);
        return true;
    }

    ConnectionRecord RecordOf(const CListItem* item) const {
        ConnectionRecord record;
        record.host = ToAnsi(item->host);
        record.password = ToAnsi(item->password);
        record.quality = item->quality;
        record.transport = item->transport;
        return record;
    }

    bool SaveItem(const std::wstring& file, bool ask, int index) {
        if (index < 0)
            return false;
        std::wstring path = Unquoted(file);
        // The dialog is shown when ask is set or no path was given. It suggests the host name with
        // .nxp when no file was passed.
        if ((ask || path.empty()) &&
            !AskSaveFile(L"接続情報 [保存]", file.empty() ? ItemAt(index)->host + L".nxp" : file, &path))
            return false;
        // CListFile::Write gives nonzero on success.
        return CListFile::Write(ToAnsi(path).c_str(), {RecordOf(ItemAt(index))}) != 0;
    }

    bool SaveAll(const std::wstring& file, bool ask) {
        std::wstring path = Unquoted(file);
        if ((ask || path.empty()) && !AskSaveFile(L"接続情報 [保存]", file.empty() ? L"Nerix.nxl" : file, &path))
            return false;
        std::vector<ConnectionRecord> records;
        for (const auto& item : m_items)
            records.push_back(RecordOf(item.get()));
        return CListFile::Write(ToAnsi(path).c_str(), records) != 0;
    }

    void ShowInformation(int index) {
        if (index < 0)
            return;
        CListItem* item = ItemAt(index);
        std::wstring text = L"接続先: " + item->host + L"\r\n";
        text += L"状態: " + StateText(item) + L"\r\n";
        // Connection and session details are added only for a connected item.
        if (item->state == CListItem::EState::Connected && item->Connection()) {
            CRfbConnection* connection = item->Connection();
            text += L"ホスト: " + FromAnsi(connection->HostName()) + L"  ポート: " +
                    std::to_wstring(connection->Port()) + L"\r\n";
            text += L"デスクトップ名: " + item->remoteName + L"\r\n";
            connection->WithSession([&](nxrfb::CClientSession& session) {
                text += L"画面サイズ: " + std::to_wstring(session.Framebuffer().width) + L" × " +
                        std::to_wstring(session.Framebuffer().height) + L"\r\n";
                text += L"プロトコル: RFB " + FromAnsi(session.VersionText()) + L" (表示のみ・共有)\r\n";
                text += L"受信バイト数: " + std::to_wstring(session.BytesReceived()) + L"\r\n";
            });
            text += L"画面に使うメモリ: " + std::to_wstring(item->ScreenBytes() / 1024) + L" KB\r\n";
        }
        std::wstring mac = RecallMac(item->host);
        if (!mac.empty())
            text += L"MAC アドレス: " + mac + L"\r\n";
        text += std::wstring(L"転送: ") + (item->transport ? L"Stream" : L"Datagram") + L" (RFB は TCP を使います)\r\n";
        text += std::wstring(L"画質: ") + QualityName(item->quality);
        bool cancel = false;
        std::wstring answer;
        // When AnswerDialog returns true, its answer is journaled and no dialog is shown.
        if (AnswerDialog("Information", &cancel, &answer)) {
            Journal(Prefix() + " [Information] " + (cancel ? "cancel" : "OK"));
            return;
        }
        ShowInformationDialog(DialogOwner(), text);
        Journal(Prefix() + " [Information] OK");
    }

    // --- the face ---

    void PaintTiles(HDC dc, const RECT& client) {
        CFacePainter::Fill(dc, client, kBackground);
        CFacePainter text(dc, 13, false);
        if (m_items.empty()) {
            text.Text(L"(リストは空です)", client, RGB(170, 176, 190), DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            return;
        }
        STileGeometry g = LayOutTiles(client.right - client.left, client.bottom - client.top, Count());
        // Clamped before drawing, since the count or the window size may have changed since the
        // first row was set.
        ClampFirstRow();
        int first = m_firstRow * g.columns;
        // With 4 columns, first row 2 and 3 rows shown, tiles 8 to 23 are drawn.
        int last = (m_firstRow + g.rowsShown + 1) * g.columns; // a part row below may show
        for (int index = first; index < Count() && index < last; ++index)
            PaintTile(dc, text, g, index);
        if (g.rows > g.rowsShown) {
            // Which page shows, at the bottom right.
            int pages = (g.rows + g.rowsShown - 1) / g.rowsShown;
            int page = (m_firstRow + g.rowsShown - 1) / g.rowsShown + 1;
            std::wstring where = std::to_wstring(page > pages ? pages : page) + L" / " + std::to_wstring(pages) +
                                 (m_autoScroll ? L"  自動スクロール" : L"");
            RECT band = {client.right - 220, client.bottom - 18, client.right - 6, client.bottom};
            text.Text(where, band, RGB(230, 230, 230), DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        }
    }

    void PaintTile(HDC dc, CFacePainter& text, const STileGeometry& g, int index) {
        CListItem* item = ItemAt(index);
        RECT tile = TileRect(g, index);
        bool current = index == m_current;
        RECT inner = tile;
        InflateRect(&inner, -1, -1);
        CFacePainter::Fill(dc, inner, current ? kCurrentBack : kTileBack);
        if (current) {
            // A thick frame in a colour no tile uses otherwise.
            for (int i = 0; i < 3; ++i) {
                RECT frame = tile;
                InflateRect(&frame, -1 - i, -1 - i);
                HBRUSH brush = CreateSolidBrush(kCurrentFrame);
                FrameRect(dc, &frame, brush);
                DeleteObject(brush);
            }
        }
        RECT screen = {tile.left + kTileMargin, tile.top + kTileMargin, tile.right - kTileMargin,
                       tile.top + kTileMargin + g.screenHeight};
        bool connected = IsConnected(item);
        // When the item has no screen to draw, the area is filled and the state text is centred in
        // the state's colour.
        if (!item->PaintScreen(dc, screen, kScreenBack)) {
            CFacePainter::Fill(dc, screen, kScreenBack);
            COLORREF mark = connected                                      ? RGB(120, 240, 140)
                            : item->state == CListItem::EState::Failed     ? RGB(255, 150, 140)
                            : item->state == CListItem::EState::Connecting ? RGB(250, 220, 110)
                                                                           : RGB(150, 150, 150);
            text.Text(StateText(item), screen, mark, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
        // Two 17-pixel lines under the screen area: the host, then the state.
        RECT line1 = {tile.left + kTileMargin, screen.bottom + 2, tile.right - kTileMargin, screen.bottom + 19};
        RECT line2 = {tile.left + kTileMargin, screen.bottom + 19, tile.right - kTileMargin, screen.bottom + 36};
        text.Text(item->host, line1, RGB(255, 255, 255), DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        COLORREF stateInk = connected                                  ? RGB(120, 240, 140)
                            : item->state == CListItem::EState::Failed ? RGB(255, 150, 140)
                            : item->state == CListItem::EState::Idle   ? RGB(190, 190, 190)
                                                                       : RGB(250, 220, 110);
        text.Text(StateText(item), line2, stateInk, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }

    // Owns the items. Removing one ends its connection as it is destroyed.
    std::vector<std::unique_ptr<CListItem>> m_items;
    std::deque<CStep> m_pending; // pretended attempts; the front one is in progress
    unsigned m_nextId = 1;
    // -1 exactly when the list is empty after any change the control makes.
    int m_current = -1;
    int m_firstRow = 0; // the grid row at the top of the face
    int m_scrollTicks = 0;
    bool m_fullScreen = false;
    bool m_autoScroll = false;
    bool m_toolBarShown = true;
    bool m_initialFlag = false;
};

const std::vector<COperation>& CListControl::Operations() {
    using R = TOperationRows<CListControl>;
    using A = const CCallArgs&;
    // Built once, on the first call. Each row gives the id, name, a flag, the result type and the
    // argument types, with the handler.
    static const std::vector<COperation> table = {
        R::Row(NXLIST_ITEMNAME, "ItemName", true, EArg::Text, {},
               [](CListControl& c, A, VARIANT* result) {
                   // Empty text when there is no current item.
                   SetText(result, c.m_current >= 0 ? c.ItemAt(c.m_current)->host : std::wstring());
               }),
        R::Row(NXLIST_DISCONNECTED, "Disconnected", true, EArg::Bool, {},
               [](CListControl& c, A, VARIANT* result) {
                   // True when the current item is idle or failed and nothing is under way for it.
                   SetBool(result, c.m_current >= 0 && c.CanConnect(c.m_current));
               }),
        R::Row(NXLIST_CONNECTALL, "ConnectAll", false, EArg::None, {},
               [](CListControl& c, A, VARIANT*) {
                   // Walked by id, because each Connect fires events that may delete or move
                   // items.
                   for (unsigned id : c.Ids())
                       c.Connect(c.IndexOf(id));
               }),
        R::Row(NXLIST_CONNECT, "Connect", false, EArg::Bool, {EArg::Bool, EArg::Short, EArg::Short},
               [](CListControl& c, A args, VARIANT* result) { SetBool(result, c.Connect(c.Resolve(args.Short(1)))); }),
        R::Row(NXLIST_DISCONNECT, "Disconnect", false, EArg::None, {EArg::Short, EArg::Short},
               [](CListControl& c, A args, VARIANT*) { c.Disconnect(c.Resolve(args.Short(0))); }),
        R::Row(NXLIST_DISCONNECTALL, "DisconnectAll", false, EArg::None, {},
               [](CListControl& c, A, VARIANT*) {
                   for (unsigned id : c.Ids())
                       c.Disconnect(c.IndexOf(id));
               }),
        R::Row(NXLIST_DELETEITEM, "DeleteItem", false, EArg::None, {EArg::Short, EArg::Short},
               [](CListControl& c, A args, VARIANT*) { c.DeleteItem(c.Resolve(args.Short(0))); }),
        R::Row(NXLIST_DELETEALL, "DeleteAll", false, EArg::None, {},
               [](CListControl& c, A, VARIANT*) { c.DeleteAll(); }),
        R::Row(NXLIST_SHOWINFORMATION, "ShowInformation", false, EArg::None, {EArg::Short, EArg::Short},
               [](CListControl& c, A args, VARIANT*) { c.ShowInformation(c.Resolve(args.Short(0))); }),
        R::Row(NXLIST_REMOTECONTROL, "RemoteControl", false, EArg::Bool, {EArg::Short, EArg::Short},
               [](CListControl& c, A args, VARIANT* result) {
                   SetBool(result, c.RemoteControl(c.Resolve(args.Short(0))));
               }),
        R::Row(NXLIST_SETAUTOSCROLL, "SetAutoScroll", false, EArg::Bool, {EArg::Bool},
               [](CListControl& c, A args, VARIANT* result) {
                   // Restarting the tick count puts the next page a full 6 seconds away.
                   c.m_autoScroll = args.Bool(0);
                   c.m_scrollTicks = 0;
                   c.UpdateTimer();
                   c.Invalidate();
                   c.FireStatusChanged(c.m_autoScroll ? NXLIST_AUTOSCROLLON : NXLIST_AUTOSCROLLOFF, 0);
                   SetBool(result, true);
               }),
        R::Row(NXLIST_SETTOOLBARSHOWN, "SetToolBarShown", false, EArg::Bool, {EArg::Bool},
               [](CListControl& c, A args, VARIANT* result) {
                   c.m_toolBarShown = args.Bool(0);
                   c.Invalidate();
                   SetBool(result, true);
               }),
        R::Row(NXLIST_SETINITIALFLAG, "SetInitialFlag", false, EArg::Bool, {EArg::Bool},
               [](CListControl& c, A args, VARIANT* result) {
                   c.m_initialFlag = args.Bool(0);
                   SetBool(result, true);
               }),
        R::Row(NXLIST_SAVEITEM, "SaveItem", false, EArg::Bool, {EArg::Text, EArg::Bool, EArg::Short, EArg::Short},
               [](CListControl& c, A args, VARIANT* result) {
                   SetBool(result, c.SaveItem(args.Text(0), args.Bool(1), c.Resolve(args.Short(2))));
               }),
        R::Row(
            NXLIST_SAVEALL, "SaveAll", false, EArg::Bool, {EArg::Text, EArg::Bool},
            [](CListControl& c, A args, VARIANT* result) { SetBool(result, c.SaveAll(args.Text(0), args.Bool(1))); }),
        R::Row(NXLIST_OPENLIST, "OpenList", false, EArg::Bool, {EArg::Text, EArg::Bool},
               [](CListControl& c, A args, VARIANT* result) { SetBool(result, c.OpenList(args.Text(0))); }),
        R::Row(NXLIST_GETAUTOSCROLL, "GetAutoScroll", false, EArg::Bool, {},
               [](CListControl& c, A, VARIANT* result) { SetBool(result, c.m_autoScroll); }),
        R::Row(NXLIST_GETITEMNAME, "GetItemName", false, EArg::Bool, {EArg::OutText, EArg::Short, EArg::Short},
               [](CListControl& c, A args, VARIANT* result) {
                   int index = c.Resolve(args.Short(1));
                   if (index >= 0 && args.Out(0)) {
                       // Any string already in the out argument is freed before the host's copy
                       // replaces it. The result is true whenever the position names an item.
                       SysFreeString(*args.Out(0));
                       *args.Out(0) = SysAllocString(c.ItemAt(index)->host.c_str());
                   }
                   SetBool(result, index >= 0);
               }),
        R::Row(NXLIST_GETITEMCOUNT, "GetItemCount", false, EArg::Short, {},
               [](CListControl& c, A, VARIANT* result) { SetShort(result, static_cast<short>(c.Count())); }),
        R::Row(NXLIST_GETCONNECTEDCOUNT, "GetConnectedCount", false, EArg::Short, {},
               [](CListControl& c, A, VARIANT* result) { SetShort(result, static_cast<short>(c.ConnectedCount())); }),
        R::Row(NXLIST_SETFULLSCREEN, "SetFullScreen", false, EArg::Bool, {EArg::Bool},
               [](CListControl& c, A args, VARIANT* result) {
                   c.m_fullScreen = args.Bool(0);
                   c.Invalidate();
                   c.FireStatusChanged(c.m_fullScreen ? NXLIST_FULLSCREENON : NXLIST_FULLSCREENOFF, 0);
                   SetBool(result, true);
               }),
        R::Row(NXLIST_GETFULLSCREEN, "GetFullScreen", false, EArg::Bool, {},
               [](CListControl& c, A, VARIANT* result) { SetBool(result, c.m_fullScreen); }),
        R::Row(NXLIST_REMOTEPOWERON, "RemotePowerOn", false, EArg::Bool, {},
               [](CListControl& c, A, VARIANT* result) {
                   // With no current item, an empty host is passed to PowerOn.
                   SetBool(result, c.PowerOn(c.m_current >= 0 ? c.ItemAt(c.m_current)->host : std::wstring()));
               }),
    };
    return table;
}

} // namespace

IDispatch* CreateList() {
    // On allocation failure nothing is created and the result is null; otherwise defaults are
    // applied before the control is returned.
    CListControl* list = new (std::nothrow) CListControl();
    if (list)
        ApplyDefaults(list);
    return list ? static_cast<IDispatch*>(list) : nullptr;
}

} // namespace nxocx
