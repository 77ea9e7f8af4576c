/*
 * Runs one remote-framebuffer connection on its own thread and reports back to the owner's thread.
 * Start launches Run, which calls Work to parse the host, connect, build the protocol session and
 * loop over the socket, wake and stop events. What Work decodes goes through Absorb into queued
 * notices, and Post wakes the owner by posting one message to a message-only window whose
 * procedure calls the listener. The owner's Send methods encode input into the session under
 * m_lock and signal the wake event so the network thread sends it. The lock guards the session,
 * outgoing bytes, notice queue and host details that both threads touch.
 */
#include "component/NetSocket.h"
// (the socket headers first)
#include "component/RfbConnection.h"

#include <objbase.h>

#include "component/PowerOn.h"
#include "component/Runtime.h"
#include "rfb/HostText.h"

namespace nxocx {
namespace {

const wchar_t kNoticeClass[] = L"NerixRfbNotice";
constexpr UINT kNoticeMessage = WM_APP + 1;
constexpr DWORD kConnectTimeoutMs = 10000;
constexpr size_t kReceiveChunk = 256 * 1024;

// Puts the network thread in the multithreaded COM apartment for its lifetime, which the imaging
// decoder's CoCreateInstance needs; it uninitialises only when initialisation succeeded, S_FALSE
// included.
class CComApartment {
public:
    CComApartment() : m_ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~CComApartment() {
        if (m_ok)
            CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;

private:
    bool m_ok;
};

// Maps the session's failure codes to end reasons; any failure not listed counts as a protocol
// error.
EEndReason FromFailure(nxrfb::EFailure failure) {
    switch (failure) {
    case nxrfb::kFailAuth:
        return EEndReason::AuthFailed;
    case nxrfb::kFailUnsupportedSecurity:
        return EEndReason::UnsupportedSecurity;
    case nxrfb::kFailRefused:
        return EEndReason::Refused;
    case nxrfb::kFailServerClosed:
        return EEndReason::ServerClosed;
    default:
        return EEndReason::ProtocolError;
    }
}

// Stopped means Stop interrupted the connect, so it reads as the user's own disconnect; results
// not listed count as refused.
EEndReason FromNet(ENetResult result) {
    switch (result) {
    case ENetResult::NotLoopback:
        return EEndReason::NotLoopback;
    case ENetResult::HostNotFound:
        return EEndReason::HostNotFound;
    case ENetResult::Refused:
        return EEndReason::Refused;
    case ENetResult::TimedOut:
        return EEndReason::TimedOut;
    case ENetResult::Stopped:
        return EEndReason::UserDisconnect;
    default:
        return EEndReason::Refused;
    }
}

// An existing class is reused, and a registration that fails because the class already exists
// still counts as success.
bool RegisterNoticeClass(WNDPROC proc) {
    WNDCLASSW wc = {};
    if (GetClassInfoW(g_instance, kNoticeClass, &wc))
        return true;
    wc.lpfnWndProc = proc;
    wc.hInstance = g_instance;
    wc.lpszClassName = kNoticeClass;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

// None and UserDisconnect share one text; a value outside the enum gets the empty string.
const wchar_t* EndReasonText(EEndReason reason) {
    switch (reason) {
    case EEndReason::None:
    case EEndReason::UserDisconnect:
        return L"切断しました";
    case EEndReason::HostNotFound:
        return L"ホストが見つかりません";
    case EEndReason::Refused:
        return L"接続が拒否されました";
    case EEndReason::AuthFailed:
        return L"認証に失敗しました (パスワードが違います)";
    case EEndReason::UnsupportedSecurity:
        return L"サーバーのセキュリティ方式に対応していません";
    case EEndReason::ProtocolError:
        return L"プロトコルエラーが発生しました";
    case EEndReason::TimedOut:
        return L"接続がタイムアウトしました";
    case EEndReason::ServerClosed:
        return L"サーバーが接続を切断しました";
    case EEndReason::NotLoopback:
        return L"ループバック以外への接続は禁止されています";
    case EEndReason::BadHost:
        return L"接続先の書き方が正しくありません";
    }
    return L"";
}

// The words follow the enum's declaration order, so the enum value indexes them directly; anything
// past the end gives "none". Example: AuthFailed is the fifth value, index 4, "auth-failed".
const char* EndReasonWord(EEndReason reason) {
    static const char* const kWords[] = {"none",          "disconnected",         "host-not-found", "refused",
                                         "auth-failed",   "unsupported-security", "protocol-error", "timed-out",
                                         "server-closed", "not-loopback",         "bad-host"};
    size_t i = static_cast<size_t>(reason);
    return i < sizeof(kWords) / sizeof(kWords[0]) ? kWords[i] : "none";
}

// The notice window is message-only, so it is never shown and only receives posted messages; its
// user data points back here so NoticeProc can find the connection. The wake event is auto-reset
// so each wait consumes one signal; the stop event is manual-reset so it stays set for every wait
// until Start resets it.
CRfbConnection::CRfbConnection(IRfbListener* listener) : m_listener(listener) {
    if (RegisterNoticeClass(NoticeProc))
        m_window = CreateWindowExW(0, kNoticeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_instance, nullptr);
    if (m_window)
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    *m_wake.Receive() = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    *m_stopEvent.Receive() = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

// Joining first means the thread can no longer post; clearing the user data before destroying the
// window makes NoticeProc find no connection if a notice message is still handled.
CRfbConnection::~CRfbConnection() {
    Stop();
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

// Fails while a thread is still joinable, so an ended connection must be stopped (joined) before
// it can start again, and fails when the window or either event could not be made. The previous
// session, queued bytes and notices are dropped under the lock before the new thread starts.
bool CRfbConnection::Start(const SRfbParams& params) {
    if (m_thread.joinable() || !m_window || !m_wake.IsValid() || !m_stopEvent.IsValid())
        return false;
    m_params = params;
    m_stop = false;
    ResetEvent(m_stopEvent.Get());
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_session.reset();
        m_outgoing.clear();
        m_notices.clear();
        m_dirty = RECT{};
        m_connectedSeen = false;
    }
    // Thread creation can throw; that is reported as a false return.
    try {
        m_thread = std::thread(&CRfbConnection::Run, this);
    } catch (...) {
        return false;
    }
    return true;
}

// The stop event also ends a connect in progress, since ConnectStream waits on it, and wakes the
// main wait; join then blocks until Run has posted its Ended notice.
void CRfbConnection::Stop() {
    if (!m_thread.joinable())
        return;
    m_stop = true;
    SetEvent(m_stopEvent.Get());
    m_thread.join();
}

// The posted flag is cleared before the queue is swapped out, so a notice added after the swap
// posts a fresh message instead of sitting unseen in the queue.
std::vector<SRfbNotice> CRfbConnection::TakeNotices() {
    m_posted = false;
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<SRfbNotice> out;
    out.swap(m_notices);
    return out;
}

void CRfbConnection::SendKey(uint32_t keysym, uint32_t scancode, bool down) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_session)
            return;
        // With a scan code and a server that supports QEMU key events both values are sent;
        // otherwise only a nonzero keysym is sent, and a zero keysym without that support queues
        // nothing.
        if (scancode && m_session->SupportsQemuKeys())
            m_session->QemuKeyEvent(keysym, scancode, down);
        else if (keysym)
            m_session->KeyEvent(keysym, down);
        std::vector<uint8_t> out = m_session->TakeOutput();
        m_outgoing.insert(m_outgoing.end(), out.begin(), out.end());
    }
    // Signalled after the lock is released; the network thread sends m_outgoing at the top of its
    // loop.
    SetEvent(m_wake.Get());
}

void CRfbConnection::SendPointer(int x, int y, uint8_t buttons) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_session)
            return;
        m_session->PointerEvent(x, y, buttons);
        std::vector<uint8_t> out = m_session->TakeOutput();
        m_outgoing.insert(m_outgoing.end(), out.begin(), out.end());
    }
    SetEvent(m_wake.Get());
}

void CRfbConnection::SendCutText(const std::string& latin1) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_session)
            return;
        m_session->ClientCutText(reinterpret_cast<const uint8_t*>(latin1.data()), latin1.size());
        std::vector<uint8_t> out = m_session->TakeOutput();
        m_outgoing.insert(m_outgoing.end(), out.begin(), out.end());
    }
    SetEvent(m_wake.Get());
}

// Kept in m_params as well, so a session that Work builds later starts with the current setting.
void CRfbConnection::SetViewOnly(bool viewOnly) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_params.viewOnly = viewOnly;
    if (m_session)
        m_session->SetViewOnly(viewOnly);
}

std::string CRfbConnection::HostName() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_host;
}

int CRfbConnection::Port() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_port;
}

std::wstring CRfbConnection::LearnedMac() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_mac;
}

// Runs on the owner's thread when a posted notice message arrives.
LRESULT CALLBACK CRfbConnection::NoticeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kNoticeMessage) {
        auto* self = reinterpret_cast<CRfbConnection*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && self->m_listener)
            self->m_listener->OnRfbNotices(); // may delete the connection: nothing after this
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Only the first notice since the last TakeNotices posts a message; later ones just join the
// queue, so one message drains any number of notices.
void CRfbConnection::Post(const SRfbNotice& notice) {
    m_notices.push_back(notice);
    if (!m_posted.exchange(true))
        PostMessageW(m_window, kNoticeMessage, 0, 0);
}

// Rectangle updates are not posted one by one but merged into m_dirty and posted as one Updated
// notice after the loop, e.g. (0,0)-(10,10) and (20,20)-(30,30) become (0,0)-(30,30). A resize
// clears m_dirty, since the Resized notice covers the whole new screen. Output the session
// produced while being fed is appended to m_outgoing.
void CRfbConnection::Absorb() {
    for (nxrfb::SEvent& event : m_session->TakeEvents()) {
        SRfbNotice notice;
        switch (event.kind) {
        case nxrfb::kEvConnected:
            // Recorded so Work stops applying the handshake deadline.
            m_connectedSeen = true;
            notice.kind = SRfbNotice::Connected;
            notice.text.assign(event.bytes.begin(), event.bytes.end());
            Post(notice);
            break;
        case nxrfb::kEvDesktopResized:
            notice.kind = SRfbNotice::Resized;
            notice.rect = RECT{0, 0, event.width, event.height};
            m_dirty = RECT{};
            Post(notice);
            break;
        case nxrfb::kEvRectUpdated: {
            RECT r = {event.x, event.y, event.x + event.width, event.y + event.height};
            UnionRect(&m_dirty, &m_dirty, &r);
            break;
        }
        case nxrfb::kEvBell:
            notice.kind = SRfbNotice::Bell;
            Post(notice);
            break;
        case nxrfb::kEvServerCutText:
            notice.kind = SRfbNotice::CutText;
            notice.text.assign(event.bytes.begin(), event.bytes.end());
            Post(notice);
            break;
        case nxrfb::kEvCursorChanged:
            notice.kind = SRfbNotice::Cursor;
            Post(notice);
            break;
        case nxrfb::kEvNameChanged:
            notice.kind = SRfbNotice::Name;
            notice.text.assign(event.bytes.begin(), event.bytes.end());
            Post(notice);
            break;
        case nxrfb::kEvUpdateComplete:
        case nxrfb::kEvFailed:
            break;
        }
    }
    if (!IsRectEmpty(&m_dirty)) {
        SRfbNotice notice;
        notice.kind = SRfbNotice::Updated;
        notice.rect = m_dirty;
        m_dirty = RECT{};
        Post(notice);
    }
    std::vector<uint8_t> out = m_session->TakeOutput();
    m_outgoing.insert(m_outgoing.end(), out.begin(), out.end());
}

// A stop request overrides whatever Work returned, so every ending the user asked for reads as
// UserDisconnect. The session is kept, so its failure text and screen stay readable until the next
// Start.
void CRfbConnection::Run() {
    CComApartment apartment;
    EEndReason reason = Work();
    std::lock_guard<std::mutex> hold(m_lock);
    SRfbNotice notice;
    notice.kind = SRfbNotice::Ended;
    notice.reason = m_stop ? EEndReason::UserDisconnect : reason;
    if (m_session) {
        const std::vector<uint8_t>& said = m_session->FailureText();
        notice.serverReason.assign(said.begin(), said.end());
    }
    Post(notice);
}

// Returns why the connection ended; any return before the session is built leaves m_session null.
EEndReason CRfbConnection::Work() {
    CWinsockSession winsock;
    if (!winsock.Ok())
        return EEndReason::Refused;
    std::string host;
    int port = 0;
    if (!nxrfb::ParseHostText(m_params.hostText, host, port))
        return EEndReason::BadHost;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_host = host;
        m_port = port;
    }
    CScopedSocket socket;
    sockaddr_storage peer = {};
    ENetResult net = ConnectStream(host, port, kConnectTimeoutMs, m_stopEvent.Get(), &socket, &peer);
    if (net != ENetResult::Ok)
        return FromNet(net);
    // Only IPv4 peers are looked up for a MAC.
    if (peer.ss_family == AF_INET) {
        std::wstring mac = LearnMac(reinterpret_cast<sockaddr_in*>(&peer)->sin_addr.s_addr);
        std::lock_guard<std::mutex> hold(m_lock);
        m_mac = mac;
    }

    // WSAEventSelect switches the socket to non-blocking mode: from here send and recv may fail
    // with WSAEWOULDBLOCK, and netEvent is signalled for reads, writability and close.
    CScopedWsaEvent netEvent(WSACreateEvent());
    if (!netEvent.IsValid() || WSAEventSelect(socket.Get(), netEvent.Get(), FD_READ | FD_WRITE | FD_CLOSE) != 0)
        return EEndReason::Refused;
    {
        std::lock_guard<std::mutex> hold(m_lock); // (the owner may change viewOnly)
        nxrfb::SSessionConfig config;
        config.password = m_params.password;
        config.quality = m_params.quality;
        config.viewOnly = m_params.viewOnly;
        config.shared = true;
        config.forceEncoding = m_params.forceEncoding;
        if (m_params.maxDesktopSide > 0)
            config.maxDesktopSide = m_params.maxDesktopSide;
        m_session.reset(new nxrfb::CClientSession(config, &m_des, &m_jpeg));
    }

    // Example: a receiveChunk of 1024 is out of range, so the buffer gets 262144 bytes.
    std::vector<uint8_t> buffer(m_params.receiveChunk >= 4096 && m_params.receiveChunk <= kReceiveChunk
                                    ? m_params.receiveChunk
                                    : kReceiveChunk);
    std::vector<uint8_t> pending; // taken from m_outgoing, not yet sent
    // The deadline only applies until the Connected event is seen; a zero timeout makes the first
    // check fail with TimedOut.
    const DWORD deadline = GetTickCount() + m_params.handshakeTimeoutMs;
    bool closed = false;
    for (;;) {
        if (m_stop)
            return EEndReason::UserDisconnect;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            pending.insert(pending.end(), m_outgoing.begin(), m_outgoing.end());
            m_outgoing.clear();
        }
        // Sends at most 1 MiB per call and erases what went out; on WSAEWOULDBLOCK the rest stays
        // in pending for a later pass.
        while (!pending.empty()) {
            int chunk = pending.size() > 0x100000 ? 0x100000 : static_cast<int>(pending.size());
            int sent = send(socket.Get(), reinterpret_cast<const char*>(pending.data()), chunk, 0);
            if (sent == SOCKET_ERROR) {
                if (WSAGetLastError() == WSAEWOULDBLOCK)
                    break; // FD_WRITE says when to go on
                return EEndReason::ServerClosed;
            }
            pending.erase(pending.begin(), pending.begin() + sent);
        }
        // A close seen in the previous pass ends the loop only after the queued bytes had a chance
        // to go out.
        if (closed)
            return EEndReason::ServerClosed;

        bool connected;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            connected = m_connectedSeen;
        }
        DWORD wait = INFINITE;
        if (!connected) {
            // The unsigned difference is read as signed, so a passed deadline gives zero or less
            // even across tick wraparound; e.g. 500 ms left waits at most 500 ms. Once connected
            // the wait is unbounded.
            LONG left = static_cast<LONG>(deadline - GetTickCount());
            if (left <= 0)
                return EEndReason::TimedOut;
            wait = static_cast<DWORD>(left);
        }
        HANDLE waits[3] = {netEvent.Get(), m_wake.Get(), m_stopEvent.Get()};
        // Index 0 is the socket, 1 the wake event, 2 the stop event.
        DWORD which = WaitForMultipleObjects(3, waits, FALSE, wait);
        if (which == WAIT_TIMEOUT)
            return EEndReason::TimedOut;
        if (which == WAIT_OBJECT_0 + 2 || which == WAIT_FAILED)
            return EEndReason::UserDisconnect;
        if (which != WAIT_OBJECT_0)
            continue; // input queued: sent at the top
        WSANETWORKEVENTS events = {};
        if (WSAEnumNetworkEvents(socket.Get(), netEvent.Get(), &events) != 0)
            return EEndReason::ServerClosed;
        if (events.lNetworkEvents & FD_CLOSE)
            closed = true;
        // Receives until WSAEWOULDBLOCK, since FD_READ is only signalled again after a receive
        // call. Each chunk is fed and absorbed under the lock, so the owner never sees
        // half-decoded state, and a failure or stop request ends the connection at once.
        for (;;) {
            int got = recv(socket.Get(), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
            if (got == 0) {
                closed = true;
                break;
            }
            if (got == SOCKET_ERROR) {
                if (WSAGetLastError() != WSAEWOULDBLOCK)
                    closed = true;
                break;
            }
            std::lock_guard<std::mutex> hold(m_lock);
            m_session->Feed(buffer.data(), static_cast<size_t>(got));
            Absorb();
            if (m_session->HasFailed())
                return FromFailure(m_session->Failure());
            if (m_stop)
                return EEndReason::UserDisconnect;
        }
        // Before the handshake completes a close ends at once; after it, the next pass flushes
        // pending output and then returns ServerClosed.
        if (closed) {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_connectedSeen)
                return EEndReason::ServerClosed;
        }
    }
}

// Copies row by row through Row into a packed width*height buffer; width and height stay untouched
// when there is no session or no screen yet.
bool CRfbConnection::CopyScreen(std::vector<uint32_t>* pixels, int* width, int* height) {
    bool copied = false;
    WithSession([&](nxrfb::CClientSession& session) {
        const nxrfb::CFramebuffer& fb = session.Framebuffer();
        if (fb.width <= 0 || fb.height <= 0)
            return;
        *width = fb.width;
        *height = fb.height;
        pixels->clear();
        pixels->reserve(static_cast<size_t>(fb.width) * static_cast<size_t>(fb.height));
        for (int y = 0; y < fb.height; ++y)
            pixels->insert(pixels->end(), fb.Row(y), fb.Row(y) + fb.width);
        copied = true;
    });
    return copied;
}

} // namespace nxocx
