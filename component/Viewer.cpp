// The viewer control: one remote PC over the remote-framebuffer protocol. The face shows the
// live screen scaled to fit while connected, else the host and the state (with the reason of
// the last failure); the double click opens the operating window. Under the simulation hook an
// attempt completes on the control's timer instead, without any network.
#include "component/NetSocket.h"
// (the socket headers first)
#include <memory>
#include <new>

#include "component/Control.h"
#include "component/ControlFactory.h"
#include "component/FacePainter.h"
#include "component/Dialogs.h"
#include "component/NerixHooks.h"
#include "component/NerixIds.h"
#include "component/PowerOn.h"
#include "component/RemoteWindow.h"
#include "component/RfbConnection.h"
#include "component/ScreenPainter.h"
#include "records/AddressKey.h"
#include "records/ConnectionRecord.h"
#include "records/ListFile.h"
#include "rfb/TextRules.h"

namespace nxocx {
namespace {

// The timer interval for a simulated attempt, after which OnTimer calls CompletePending.
constexpr UINT kConnectDelay = 300;
// Fills around the fitted screen and the strip above the visible part.
constexpr COLORREF kScreenBackground = RGB(16, 16, 16);

// A desktop name as sent (UTF-8, or Latin-1 from older servers) in UTF-16.
std::wstring NameText(const std::string& bytes) {
    // Valid UTF-8 is converted after a first call that only counts the UTF-16 units. Any other
    // bytes are taken one by one as Latin-1, whose code points equal the byte values; a lone 0xE9
    // becomes U+00E9.
    if (bytes.empty())
        return std::wstring();
    if (nxrfb::IsValidUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
        if (size > 0)
            MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], size);
        return out;
    }
    std::wstring out;
    for (unsigned char c : bytes)
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

// Keeps what code page 932 can show: the rest becomes '?' as the shell would show it anyway.
std::wstring ShowableIn932(const std::wstring& text) {
    // The round trip through code page 932 replaces whatever it cannot encode.
    return FromAnsi(ToAnsi(text));
}

int QualityOfText(const std::wstring& quality) {
    // Only one digit from 0 to 3 counts; anything else, the empty text included, means 3.
    // QualityName also maps out-of-range values to index 3.
    return quality.size() == 1 && quality[0] >= L'0' && quality[0] <= L'3' ? quality[0] - L'0' : 3;
}

const wchar_t* QualityName(int quality) {
    static const wchar_t* const kNames[] = {L"HI", L"MID", L"LOW", L"なし"};
    return kNames[quality >= 0 && quality <= 3 ? quality : 3];
}

std::wstring EncodingName(int32_t encoding) {
    switch (encoding) {
    case 0:
        return L"Raw";
    case 1:
        return L"CopyRect";
    case 2:
        return L"RRE";
    case 5:
        return L"Hextile";
    case 7:
        return L"Tight";
    case 16:
        return L"ZRLE";
    case -223:
        return L"DesktopSize";
    case -224:
        return L"LastRect";
    case -239:
        return L"Cursor";
    case -258:
        return L"QEMU ExtendedKeyEvent";
    case -307:
        return L"DesktopName";
    case -308:
        return L"ExtendedDesktopSize";
    default:
        break;
    }
    // These two ranges carry a level 0..9 in their offset; for example, -26 is JPEG quality 6. Any
    // other unknown value is shown as its number.
    if (encoding >= -32 && encoding <= -23)
        return L"JPEG 品質 " + std::to_wstring(encoding + 32);
    if (encoding >= -256 && encoding <= -247)
        return L"圧縮レベル " + std::to_wstring(encoding + 256);
    return std::to_wstring(encoding);
}

// A state machine, Idle to Connecting to Connected or Failed, with Disconnect back to Idle. The
// control also listens to its CRfbConnection and owns the operating window.
class CViewer final : public CControlBase, public IRfbListener, public IRemoteWindowOwner {
public:
    CViewer() : CControlBase(NERIX_KIND_VIEWER, CLSID_NerixViewer, DIID_NerixViewerEvents, L"Viewer", &Operations()) {}

    ~CViewer() override {
        // The operating window was given the connection's pointer, so it is closed before the
        // connection is destroyed.
        CloseRemoteWindow();
        m_connection.reset(); // ends and joins the thread
    }

    void CompletePending() override {
        // Acts only on an attempt in Connecting with no connection object, which is the simulated
        // path. The remote name becomes the host.
        if (m_state != EState::Connecting || m_connection)
            return;
        StopTimer();
        m_state = EState::Connected;
        m_remoteName = m_host;
        Invalidate();
        FireStatusChanged(NXVIEWER_CONNECTED, 0);
    }

    // IRfbListener: on our thread, from the connection's notice window.
    void OnRfbNotices() override {
        if (!m_connection)
            return;
        // The reference keeps the control alive while events fired from Handle reach the host. The
        // notices are taken from the connection in one batch, and m_connection is checked again
        // before each one.
        CComRef<CControlBase> keep(this);
        for (const SRfbNotice& notice : m_connection->TakeNotices()) {
            if (!m_connection)
                return;
            Handle(notice);
        }
    }

    void OnRemoteWindowGone() override { m_remote = nullptr; }

    bool CopyScreen(std::vector<uint32_t>* pixels, int* width, int* height) override {
        return m_connection && m_connection->CopyScreen(pixels, width, height);
    }

    HWND RemoteWindow() const override { return m_remote ? m_remote->Window() : nullptr; }

protected:
    void OnTimer() override { CompletePending(); }

    void Paint(HDC dc, const RECT& whole) override {
        // The face goes into the part the host's window shows (a form may be smaller than us).
        RECT client = whole;
        RECT shown;
        // The parent's client rectangle, mapped into our coordinates and intersected with ours, is
        // the visible part. Without a parent or an overlap, the whole face is used.
        if (HWND parent = GetParent(Window()); parent && GetClientRect(parent, &shown)) {
            MapWindowPoints(parent, Window(), reinterpret_cast<POINT*>(&shown), 2);
            RECT visible;
            if (IntersectRect(&visible, &whole, &shown))
                client = visible;
        }
        // The screen is drawn only while Connected and once the framebuffer has a width; otherwise
        // the state face is drawn.
        if (m_state == EState::Connected && m_connection) {
            bool painted = false;
            m_connection->WithSession([&](nxrfb::CClientSession& session) {
                if (session.Framebuffer().width > 0) {
                    // PaintFitted fills only within client, so the strip above it is filled here.
                    CFacePainter::Fill(dc, RECT{whole.left, whole.top, whole.right, client.top}, kScreenBackground);
                    PaintFitted(dc, client, session.Framebuffer(), kScreenBackground);
                    // Kept so that Updated notices can invalidate just the mapped area instead of
                    // the whole face.
                    m_fitted = FitRect(client, session.Framebuffer().width, session.Framebuffer().height);
                    painted = true;
                }
            });
            if (painted)
                return;
        }
        PaintState(dc, whole, client);
    }

private:
    enum class EState { Idle, Connecting, Connected, Failed };

    // The dispatch table: each operation's signature with its handler.
    static const std::vector<COperation>& Operations();

    // The background colour follows the state. The texts are centred around client's vertical
    // middle, and the server's reason is drawn only for Failed.
    void PaintState(HDC dc, const RECT& whole, const RECT& client) {
        COLORREF back = m_state == EState::Connected ? RGB(24, 64, 40)
                        : m_state == EState::Failed  ? RGB(64, 32, 36)
                                                     : RGB(36, 44, 64);
        CFacePainter::Fill(dc, whole, back);
        RECT frame = client;
        InflateRect(&frame, -4, -4);
        FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        int middle = (client.top + client.bottom) / 2;
        {
            // The braces end the title painter before the body painter is made.
            CFacePainter title(dc, 16, true);
            title.Text(L"Nerix ビューア", {client.left, middle - 44, client.right, middle - 22}, RGB(255, 255, 255),
                       DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        }
        CFacePainter text(dc, 13, false);
        text.Text(L"接続先: " + (m_host.empty() ? std::wstring(L"(なし)") : m_host),
                  {client.left, middle - 16, client.right, middle + 2}, RGB(220, 228, 240),
                  DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        COLORREF stateColor = m_state == EState::Connected    ? RGB(120, 240, 140)
                              : m_state == EState::Connecting ? RGB(250, 220, 110)
                              : m_state == EState::Failed     ? RGB(255, 150, 140)
                                                              : RGB(200, 200, 200);
        text.Text(L"状態: " + StateText(), {client.left + 8, middle + 4, client.right - 8, middle + 22}, stateColor,
                  DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        if (m_state == EState::Failed && !m_serverReason.empty())
            text.Text(m_serverReason, {client.left + 8, middle + 24, client.right - 8, middle + 42}, stateColor,
                      DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }

    std::wstring StateText() const {
        switch (m_state) {
        case EState::Connected:
            return L"接続中";
        case EState::Connecting:
            return L"接続しています...";
        case EState::Failed:
            // A failure shows the text of its end reason rather than a fixed word.
            return EndReasonText(m_reason);
        case EState::Idle:
            break;
        }
        return L"未接続";
    }

    bool OpenConnection(const std::wstring& host, const std::wstring& password, const std::wstring& quality,
                        bool stream) {
        // Only stores the settings and repaints, without connecting. An empty or refused host
        // returns false and leaves the earlier settings as they were.
        if (host.empty() || IsHostRefused(host))
            return false;
        m_host = host;
        m_password = password;
        m_quality = quality;
        m_stream = stream;
        Invalidate();
        return true;
    }

    bool Connect(bool prompt) {
        // An attempt or a connection already under way makes this return false with nothing
        // changed.
        if (m_state == EState::Connecting || m_state == EState::Connected)
            return false;
        // Pretended connections ask nothing: without a host there is nothing to pretend.
        const bool simulated = SimulateConnections();
        // With no host, the connect dialog must supply host and password, and under simulation
        // there is no dialog, so it fails. With a host and prompt set, only the password is asked.
        // A cancelled dialog returns false and leaves the state as it was.
        if (m_host.empty()) {
            std::wstring host, password;
            if (simulated || !AskConnect(&host, &password))
                return false;
            m_host = host;
            m_password = password;
        } else if (prompt && !simulated) {
            std::wstring password;
            if (!AskPassword(m_host, &password))
                return false;
            m_password = password;
        }
        m_state = EState::Connecting;
        m_reason = EEndReason::None;
        m_serverReason.clear();
        Invalidate();
        // Simulated attempts finish on the timer: OnTimer calls CompletePending.
        if (simulated) {
            StartTimer(kConnectDelay);
            return true;
        }
        // The connection object is made once and reused by later attempts. If it cannot be
        // allocated or Start fails, Fail sets Failed and fires ENDED, and Connect returns false.
        if (!m_connection)
            m_connection.reset(new (std::nothrow) CRfbConnection(this));
        SRfbParams params;
        params.hostText = ToAnsi(m_host);
        params.password = ToAnsi(m_password);
        params.quality = QualityOfText(m_quality);
        params.forceEncoding = ForcedEncoding();
        // A zero from HandshakeTimeout leaves the time-out in params as it was.
        if (HandshakeTimeout())
            params.handshakeTimeoutMs = HandshakeTimeout();
        if (!m_connection || !m_connection->Start(params)) {
            Fail(EEndReason::Refused, std::wstring());
            return false;
        }
        // Set again by the Connected notice, which is the time ShowInformation's rate is measured
        // from.
        m_connectedAt = GetTickCount();
        return true;
    }

    void Disconnect() {
        // Idle and Failed have nothing to end.
        if (m_state != EState::Connecting && m_state != EState::Connected)
            return;
        bool wasConnected = m_state == EState::Connected;
        StopTimer();
        CloseRemoteWindow();
        if (m_connection) {
            m_connection->Stop();
            // Notices still pending after Stop are discarded, so none is handled once the state is
            // Idle.
            m_connection->TakeNotices(); // what came before the end no longer matters
        }
        m_state = EState::Idle;
        Invalidate();
        // DISCONNECTED when a live connection ends, ENDED when an attempt is abandoned.
        FireStatusChanged(wasConnected ? NXVIEWER_DISCONNECTED : NXVIEWER_ENDED, 0);
    }

    // Does not stop the connection itself: the Ended case stops it before calling, and in Connect,
    // Start has already failed. The reason stays until the next Connect clears it.
    void Fail(EEndReason reason, const std::wstring& serverReason) {
        CloseRemoteWindow();
        m_state = EState::Failed;
        m_reason = reason;
        m_serverReason = serverReason;
        Invalidate();
        FireStatusChanged(NXVIEWER_ENDED, 0);
    }

    void Handle(const SRfbNotice& notice) {
        switch (notice.kind) {
        case SRfbNotice::Connected: {
            m_state = EState::Connected;
            // An empty desktop name falls back to the host. A MAC address the connection learned
            // is stored against the host.
            std::wstring name = ShowableIn932(NameText(notice.text));
            m_remoteName = name.empty() ? m_host : name;
            std::wstring mac = m_connection->LearnedMac();
            if (!mac.empty())
                RememberMac(m_host, mac);
            m_connectedAt = GetTickCount();
            Invalidate();
            Journal(Prefix() + " [Net] connected");
            FireStatusChanged(NXVIEWER_CONNECTED, 0);
            break;
        }
        case SRfbNotice::Name: {
            std::wstring name = ShowableIn932(NameText(notice.text));
            if (!name.empty())
                m_remoteName = name;
            if (m_remote)
                m_remote->SetTitle(m_remoteName + L" - Nerix");
            break;
        }
        case SRfbNotice::Updated:
            if (Window() && m_state == EState::Connected) {
                int width = 0, height = 0;
                m_connection->WithSession([&](nxrfb::CClientSession& session) {
                    width = session.Framebuffer().width;
                    height = session.Framebuffer().height;
                });
                // An empty m_fitted, as after a resize, means the mapped area is unknown, so the
                // whole face is repainted. Otherwise only the mapped rectangle is invalidated,
                // without erasing the background.
                if (IsRectEmpty(&m_fitted)) {
                    Invalidate();
                } else {
                    RECT area = ScreenToFitted(notice.rect, m_fitted, width, height);
                    InvalidateRect(Window(), &area, FALSE);
                }
            }
            // The operating window gets every update, whatever the face does.
            if (m_remote)
                m_remote->ScreenUpdated(notice.rect);
            break;
        case SRfbNotice::Resized:
            // Cleared so that updates repaint the whole face until Paint fits the new size.
            m_fitted = RECT{};
            Invalidate();
            if (m_remote)
                m_remote->ScreenResized();
            break;
        case SRfbNotice::Cursor:
            if (m_remote)
                m_remote->CursorChanged();
            break;
        case SRfbNotice::CutText:
            if (m_remote)
                m_remote->ServerText(notice.text);
            break;
        case SRfbNotice::Bell:
            MessageBeep(MB_OK);
            break;
        case SRfbNotice::Ended:
            if (notice.reason == EEndReason::UserDisconnect)
                break; // Disconnect has reported it
            // Stops the connection before failing; the server's reason passes through the same
            // name decoding and code page 932 filter.
            m_connection->Stop();
            Journal(Prefix() + " [Net] ended " + EndReasonWord(notice.reason));
            Fail(notice.reason, ShowableIn932(NameText(notice.serverReason)));
            break;
        }
    }

    bool OpenRemoteWindow() {
        // Only a live connection can be operated on, and an open window is activated instead of a
        // second one being made.
        if (m_state != EState::Connected || !m_connection)
            return false;
        if (m_remote) {
            m_remote->Activate();
            return true;
        }
        m_remote = CRemoteWindow::Open(m_connection.get(), this, m_remoteName + L" - Nerix");
        Journal(Prefix() + (m_remote ? " [Remote] open" : " [Remote] failed"));
        return m_remote != nullptr;
    }

    void CloseRemoteWindow() {
        if (CRemoteWindow* remote = m_remote) {
            // m_remote is cleared before Close, so the control no longer points at the window
            // whatever Close does, a call of OnRemoteWindowGone included.
            m_remote = nullptr;
            remote->Close();
        }
    }

    void ShowInformation() {
        std::wstring text = L"接続先: " + m_host + L"\r\n";
        if (m_connection && m_state == EState::Connected) {
            text += L"ホスト: " + FromAnsi(m_connection->HostName()) + L"  ポート: " +
                    std::to_wstring(m_connection->Port()) + L"\r\n";
            // The DWORD subtraction still gives the right elapsed time across a GetTickCount wrap.
            double seconds = (GetTickCount() - m_connectedAt) / 1000.0;
            m_connection->WithSession([&](nxrfb::CClientSession& session) {
                const nxrfb::SPixelFormat& pf = session.PixelFormat();
                text += L"デスクトップ名: " + m_remoteName + L"\r\n";
                text += L"画面サイズ: " + std::to_wstring(session.Framebuffer().width) + L" × " +
                        std::to_wstring(session.Framebuffer().height) + L"\r\n";
                text += L"プロトコル: RFB " + FromAnsi(session.VersionText()) + L"\r\n";
                int security = session.SecurityType();
                text += std::wstring(L"セキュリティ: ") +
                        (security == 2   ? L"VNC 認証"
                         : security == 1 ? L"なし"
                                         : L"-") +
                        L"\r\n";
                text += L"ピクセル形式: " + std::to_wstring(pf.bitsPerPixel) + L" ビット (深さ " +
                        std::to_wstring(pf.depth) + L")\r\n";
                std::wstring used;
                for (int32_t e : session.SeenEncodings())
                    used += (used.empty() ? L"" : L", ") + EncodingName(e);
                text += L"使用中のエンコーディング: " + (used.empty() ? std::wstring(L"-") : used) + L"\r\n";
                text += L"受信バイト数: " + std::to_wstring(session.BytesReceived()) + L"\r\n";
                // The rate counts only after half a second; 30 updates in 10 s show 3.0.
                double rate = seconds > 0.5 ? session.UpdatesCompleted() / seconds : 0.0;
                wchar_t number[32];
                swprintf(number, 32, L"%.1f", rate);
                text += std::wstring(L"更新回数/秒: ") + number + L"\r\n";
            });
        } else {
            text += L"状態: " + StateText() + L"\r\n";
        }
        text += std::wstring(L"転送: ") + (m_stream ? L"Stream" : L"Datagram") + L" (RFB は TCP を使います)\r\n";
        text += std::wstring(L"画質: ") + QualityName(QualityOfText(m_quality));
        bool cancel = false;
        std::wstring answer;
        // When the hook answers, the dialog is not shown and its answer is journalled. A shown
        // dialog is always journalled as OK.
        if (AnswerDialog("Information", &cancel, &answer)) {
            Journal(Prefix() + " [Information] " + (cancel ? "cancel" : "OK"));
            return;
        }
        ShowInformationDialog(DialogOwner(), text);
        Journal(Prefix() + " [Information] OK");
    }

    // One record line that the integrated tool reads back: scrambled for this PC's address
    // when the address can be had and the texts allow it, else in the plain form.
    bool SaveConnection(const std::wstring& file, bool ask) {
        std::wstring path = file;
        // Asks for a path when ask is set or no file is given; the host plus ".nxp" is offered
        // when file is empty. A cancelled dialog returns false.
        if ((ask || path.empty()) && !AskSaveFile(L"接続情報 [保存]", file.empty() ? m_host + L".nxp" : file, &path))
            return false;
        ConnectionRecord record;
        record.host = ToAnsi(m_host);
        record.password = ToAnsi(m_password);
        // Transport is 1 for stream and 0 for datagram; quality is the number 0..3 from
        // QualityOfText.
        record.transport = m_stream ? 1 : 0;
        record.quality = QualityOfText(m_quality);
        // Written beside the file and then put in its place: a failed save keeps the old file.
        return CListFile::Write(ToAnsi(path).c_str(), {record}) != 0;
    }

    EState m_state = EState::Idle;
    EEndReason m_reason = EEndReason::None;
    std::wstring m_serverReason;
    std::wstring m_host;
    std::wstring m_password;
    std::wstring m_quality;
    std::wstring m_remoteName;
    bool m_stream = false;
    bool m_initialized = false;
    DWORD m_connectedAt = 0;
    RECT m_fitted = {};
    std::unique_ptr<CRfbConnection> m_connection;
    // Set by OpenRemoteWindow and cleared by CloseRemoteWindow or OnRemoteWindowGone.
    CRemoteWindow* m_remote = nullptr; // owns itself; tells us when it goes
};

const std::vector<COperation>& CViewer::Operations() {
    using R = TOperationRows<CViewer>;
    // Built once, on first use. Each row gives the dispatch id, the name, a flag, the result type,
    // the argument types and the handler.
    static const std::vector<COperation> table = {
        R::Row(NXVIEWER_REMOTENAME, "RemoteName", true, EArg::Text, {},
               [](CViewer& v, const CCallArgs&, VARIANT* result) {
                   // RemoteName is empty unless connected.
                   SetText(result, v.m_state == EState::Connected ? v.m_remoteName : std::wstring());
               }),
        R::Row(NXVIEWER_OPENCONNECTION, "OpenConnection", false, EArg::Bool,
               {EArg::Text, EArg::Text, EArg::Text, EArg::Bool},
               [](CViewer& v, const CCallArgs& args, VARIANT* result) {
                   SetBool(result, v.OpenConnection(args.Text(0), args.Text(1), args.Text(2), args.Bool(3)));
               }),
        R::Row(NXVIEWER_CONNECT, "Connect", false, EArg::Bool, {EArg::Bool},
               [](CViewer& v, const CCallArgs& args, VARIANT* result) { SetBool(result, v.Connect(args.Bool(0))); }),
        R::Row(NXVIEWER_DISCONNECT, "Disconnect", false, EArg::None, {},
               [](CViewer& v, const CCallArgs&, VARIANT*) { v.Disconnect(); }),
        R::Row(NXVIEWER_SHOWINFORMATION, "ShowInformation", false, EArg::None, {},
               [](CViewer& v, const CCallArgs&, VARIANT*) { v.ShowInformation(); }),
        R::Row(NXVIEWER_DOUBLECLICKACTION, "DoubleClickAction", false, EArg::Bool, {},
               [](CViewer& v, const CCallArgs&, VARIANT* result) { SetBool(result, v.OpenRemoteWindow()); }),
        R::Row(NXVIEWER_INITIALIZE, "Initialize", false, EArg::Bool, {EArg::Bool},
               [](CViewer& v, const CCallArgs&, VARIANT* result) {
                   // Ignores its argument and always returns true.
                   v.m_initialized = true;
                   v.Invalidate();
                   SetBool(result, true);
               }),
        R::Row(NXVIEWER_SAVECONNECTION, "SaveConnection", false, EArg::Bool, {EArg::Text, EArg::Bool},
               [](CViewer& v, const CCallArgs& args, VARIANT* result) {
                   SetBool(result, v.SaveConnection(args.Text(0), args.Bool(1)));
               }),
        R::Row(NXVIEWER_REMOTEPOWERON, "RemotePowerOn", false, EArg::Bool, {},
               [](CViewer& v, const CCallArgs&, VARIANT* result) { SetBool(result, v.PowerOn(v.m_host)); }),
    };
    return table;
}

} // namespace

IDispatch* CreateViewer() {
    CViewer* viewer = new (std::nothrow) CViewer();
    // Defaults are applied only once the control is fully constructed; a failed allocation returns
    // null.
    if (viewer)
        ApplyDefaults(viewer);
    return viewer ? static_cast<IDispatch*>(viewer) : nullptr;
}

} // namespace nxocx
