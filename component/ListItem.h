// One item of the list control: one remote PC as its record gave it (host, password,
// quality, transport), its state, its view-only connection while it has one, and its
// thumbnail, the screen scaled to the tile. The connection and its framebuffer exist only
// between a connect and the end of the connection; the thumbnail only while connected.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "component/RemoteWindow.h"
#include "component/RfbConnection.h"
#include "framework/ScopedHandle.h"

namespace nxocx {

struct BitmapTraits {
    using Handle = HBITMAP;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};

class CListItem;

// Told on the owner's thread when an item's connection has notices.
class IListItemOwner {
public:
    virtual ~IListItemOwner() = default;
    virtual void OnItemNotices(CListItem* item) = 0;
};

class CListItem final : public IRfbListener, public IRemoteWindowOwner {
public:
    enum class EState { Idle, Connecting, Connected, Failed };

    CListItem(unsigned id, IListItemOwner* owner) : m_id(id), m_owner(owner) {}
    ~CListItem() override;
    CListItem(const CListItem&) = delete;
    CListItem& operator=(const CListItem&) = delete;

    unsigned Id() const { return m_id; }

    // The record.
    std::wstring host;
    std::wstring password;
    int quality = 3;
    int transport = 1;

    // State as shown; failure reason while Failed.
    EState state = EState::Idle;
    EEndReason reason = EEndReason::None;
    std::wstring serverReason;
    std::wstring remoteName;
    DWORD connectedAt = 0;
    bool simulatedConnected = false; // pretended connections (the simulation hook)

    // Starts a connection with params; false when it cannot be started.
    bool Start(const SRfbParams& params);
    // Ends the connection (joining its thread) and frees it, its screen and the thumbnail.
    void Stop();
    CRfbConnection* Connection() const { return m_connection.get(); }

    // The screen changed: the thumbnail is redrawn when next painted.
    void MarkDirty() { m_dirty = true; }
    // Paints the screen, scaled into box with its aspect kept (the rest filled with back).
    // false when there is no screen yet (nothing painted).
    bool PaintScreen(HDC dc, const RECT& box, COLORREF back);
    // Bytes the item holds for its screen: framebuffer and thumbnail.
    size_t ScreenBytes();

    // The operating window of this item, if open.
    bool OpenRemote(const std::wstring& title);
    void CloseRemote();
    CRemoteWindow* Remote() const { return m_remote; }

    void OnRfbNotices() override { m_owner->OnItemNotices(this); }
    void OnRemoteWindowGone() override;

private:
    bool RenderThumbnail(int width, int height);

    unsigned m_id;
    IListItemOwner* m_owner;
    std::unique_ptr<CRfbConnection> m_connection;
    CRemoteWindow* m_remote = nullptr; // owns itself; tells us when it goes
    CScopedHandle<BitmapTraits> m_thumbnail;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    bool m_dirty = false;
};

} // namespace nxocx
