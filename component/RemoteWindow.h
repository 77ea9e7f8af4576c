// The operating window of a connection: the remote screen at full size (scroll bars when it is
// larger than the work area), the remote cursor drawn locally, and the place where keyboard,
// mouse, wheel and clipboard go to the remote PC. The window owns itself: it is deleted when
// it is destroyed, and tells its owner first.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

namespace nxocx {

class CRfbConnection;

class IRemoteWindowOwner {
public:
    virtual ~IRemoteWindowOwner() = default;
    virtual void OnRemoteWindowGone() = 0; // the window is being destroyed
};

class CRemoteWindow {
public:
    // Opens the window for a connected connection (borrowed: the owner destroys the window
    // before the connection). Null when the window cannot be made.
    static CRemoteWindow* Open(CRfbConnection* connection, IRemoteWindowOwner* owner, const std::wstring& title);

    HWND Window() const { return m_hwnd; }
    void Close() { DestroyWindow(m_hwnd); } // deletes this
    void Activate();

    // From the connection's notices.
    void ScreenUpdated(const RECT& screenRect);
    void ScreenResized();
    void CursorChanged();
    void SetTitle(const std::wstring& title);
    void ServerText(const std::string& latin1); // goes to the local clipboard

private:
    CRemoteWindow(CRfbConnection* connection, IRemoteWindowOwner* owner);
    ~CRemoteWindow();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void ScreenSize(int* width, int* height);
    void FitToScreen();
    void UpdateScrollBars();
    void Scroll(int bar, int code);
    void Key(WPARAM vk, LPARAM lParam, bool down);
    void ReleaseKeys();
    void Pointer(LPARAM lParam, uint8_t extraButtons = 0);
    void SendClipboard();
    void RebuildCursor();

    HWND m_hwnd = nullptr;
    CRfbConnection* m_connection;
    IRemoteWindowOwner* m_owner;
    int m_originX = 0;
    int m_originY = 0;
    uint8_t m_buttons = 0;
    std::map<unsigned, uint32_t> m_keysDown; // scan code (+0x100 when extended) -> keysym sent
    DWORD m_ownClipboard = 0;                // sequence number of the text we put there
    HCURSOR m_cursor = nullptr;
};

} // namespace nxocx
