// One remote-framebuffer connection: a network thread does the blocking work (look-up, connect,
// receive, decode, send) and tells the owner's thread through a message-only window. The owner
// (a control, on its user-interface thread) drains the notices there and reads the screen under
// the connection's lock.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "component/RfbServices.h"
#include "rfb/ClientSession.h"
#include "framework/ScopedHandle.h"

namespace nxocx {

struct EventTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { CloseHandle(h); }
};

// Why a connection ended; each has its own text on the control's face.
enum class EEndReason {
    None,
    UserDisconnect,
    HostNotFound,
    Refused,
    AuthFailed,
    UnsupportedSecurity,
    ProtocolError,
    TimedOut,
    ServerClosed,
    NotLoopback,
    BadHost,
};
const wchar_t* EndReasonText(EEndReason reason);
// A fixed word per reason for the journal ("auth-failed").
const char* EndReasonWord(EEndReason reason);

struct SRfbParams {
    std::string hostText; // as the user gave it, code page 932
    std::string password;
    int quality = 0;
    bool viewOnly = false;
    int forceEncoding = -1; // tests only
    DWORD handshakeTimeoutMs = 15000;
    size_t receiveChunk = 256 * 1024; // what one receive call may take at most
    int maxDesktopSide = 0;           // a lower bound on the desktop's sides than the core's, or 0
};

struct SRfbNotice {
    enum EKind { Connected, Updated, Resized, Ended, Bell, CutText, Cursor, Name } kind = Updated;
    RECT rect = {};   // Updated: the part of the screen that changed
    std::string text; // CutText: Latin-1; Name/Connected: the desktop name as sent
    EEndReason reason = EEndReason::None;
    std::string serverReason; // Ended: what the server said, if anything
};

// Implemented by the owner; called on the owner's thread only.
class IRfbListener {
public:
    virtual ~IRfbListener() = default;
    virtual void OnRfbNotices() = 0;
};

class CRfbConnection {
public:
    // Made on the owner's thread (it creates the notice window there).
    explicit CRfbConnection(IRfbListener* listener);
    // Ends the thread and waits for it (within a second, whatever the server does).
    ~CRfbConnection();
    CRfbConnection(const CRfbConnection&) = delete;
    CRfbConnection& operator=(const CRfbConnection&) = delete;

    bool Start(const SRfbParams& params);
    void Stop();
    bool Running() const { return m_thread.joinable(); }

    std::vector<SRfbNotice> TakeNotices();

    // Runs f(session) under the lock (painting, the information dialog).
    template <class F> void WithSession(F f) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_session)
            f(*m_session);
    }

    // A copy of the whole remote screen as 0x00RRGGBB rows; false before the first screen.
    bool CopyScreen(std::vector<uint32_t>* pixels, int* width, int* height);

    // Input from the owner's thread; sent by the network thread.
    void SendKey(uint32_t keysym, uint32_t scancode, bool down);
    void SendPointer(int x, int y, uint8_t buttons);
    void SendCutText(const std::string& latin1);
    // Input is sent (false) or dropped (true) from now on.
    void SetViewOnly(bool viewOnly);

    // Host and port actually used, for the information dialog.
    std::string HostName() const;
    int Port() const;
    // The peer's MAC, when it could be learned at connection (IPv4 on the local subnet).
    std::wstring LearnedMac() const;

private:
    static LRESULT CALLBACK NoticeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Run();
    EEndReason Work();
    void Post(const SRfbNotice& notice); // under the lock
    void Absorb();                       // takes the session's events and output, under the lock

    IRfbListener* m_listener;
    HWND m_window = nullptr;
    SRfbParams m_params;
    std::string m_host;
    int m_port = 0;
    std::wstring m_mac;
    std::thread m_thread;
    CScopedHandle<EventTraits> m_wake;      // auto-reset: input queued
    CScopedHandle<EventTraits> m_stopEvent; // manual-reset: the thread is to end
    std::atomic<bool> m_stop{false};
    CCryptoDes m_des;
    CWicJpegDecoder m_jpeg;
    std::atomic<bool> m_posted{false};

    mutable std::mutex m_lock;
    std::unique_ptr<nxrfb::CClientSession> m_session;
    std::vector<uint8_t> m_outgoing;
    std::vector<SRfbNotice> m_notices;
    RECT m_dirty = {};
    bool m_connectedSeen = false;
};

} // namespace nxocx
