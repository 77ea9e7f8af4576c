// The viewer control: one remote PC. The connection is simulated: an attempt completes on the
// control's timer (or at once through the test hook) and reports StatusChanged 0x8000.
#include <new>

#include "component/Control.h"
#include "component/Controls.h"
#include "integrated/AddressKey.h"
#include "integrated/ConnectionRecord.h"
#include "component/NerixHooks.h"
#include "component/NerixIds.h"

namespace nxocx {
namespace {

constexpr UINT kConnectDelay = 300;

const std::vector<COperation> kViewerOperations = {
    {NXVIEWER_REMOTENAME, "RemoteName", true, EArg::Text, {}},
    {NXVIEWER_OPENCONNECTION, "OpenConnection", false, EArg::Bool, {EArg::Text, EArg::Text, EArg::Text, EArg::Bool}},
    {NXVIEWER_CONNECT, "Connect", false, EArg::Bool, {EArg::Bool}},
    {NXVIEWER_DISCONNECT, "Disconnect", false, EArg::None, {}},
    {NXVIEWER_SHOWINFORMATION, "ShowInformation", false, EArg::None, {}},
    {NXVIEWER_DOUBLECLICKACTION, "DoubleClickAction", false, EArg::Bool, {}},
    {NXVIEWER_INITIALIZE, "Initialize", false, EArg::Bool, {EArg::Bool}},
    {NXVIEWER_SAVECONNECTION, "SaveConnection", false, EArg::Bool, {EArg::Text, EArg::Bool}},
    {NXVIEWER_REMOTEPOWERON, "RemotePowerOn", false, EArg::Bool, {}},
};

class CViewer final : public CControlBase {
public:
    CViewer()
        : CControlBase(NERIX_KIND_VIEWER, CLSID_NerixViewer, DIID_NerixViewerEvents, L"Viewer", &kViewerOperations) {}

    void CompletePending() override {
        if (m_state != EState::Connecting)
            return;
        StopTimer();
        m_state = EState::Connected;
        Invalidate();
        FireStatusChanged(NXVIEWER_CONNECTED, 0);
    }

protected:
    void Execute(const COperation& op, const CCallArgs& args, VARIANT* result) override {
        switch (op.id) {
        case NXVIEWER_REMOTENAME:
            SetText(result, m_state == EState::Connected ? m_host : std::wstring());
            break;
        case NXVIEWER_OPENCONNECTION:
            SetBool(result, OpenConnection(args.Text(0), args.Text(1), args.Text(2), args.Bool(3)));
            break;
        case NXVIEWER_CONNECT:
            SetBool(result, Connect());
            break;
        case NXVIEWER_DISCONNECT:
            Disconnect();
            break;
        case NXVIEWER_SHOWINFORMATION:
            ShowMessage(L"接続先: " + m_host + L"\n状態: " + StateText() + L"\n画質: " + m_quality + L"\n転送: " +
                        (m_stream ? L"TCP" : L"UDP"));
            break;
        case NXVIEWER_DOUBLECLICKACTION:
            SetBool(result, true);
            break;
        case NXVIEWER_INITIALIZE:
            m_initialized = true;
            Invalidate();
            SetBool(result, true);
            break;
        case NXVIEWER_SAVECONNECTION:
            SetBool(result, SaveConnection(args.Text(0), args.Bool(1)));
            break;
        case NXVIEWER_REMOTEPOWERON: {
            std::wstring host = m_host, mac;
            SetBool(result, AskPowerOn(&host, &mac));
            break;
        }
        default:
            break;
        }
    }

    void OnTimer() override { CompletePending(); }

    void Paint(HDC dc, const RECT& whole) override {
        COLORREF back = m_state == EState::Connected ? RGB(24, 64, 40) : RGB(36, 44, 64);
        CFacePainter::Fill(dc, whole, back);
        // The face goes into the part the host's window shows (a form may be smaller than us).
        RECT client = whole;
        RECT shown;
        if (HWND parent = GetParent(Window()); parent && GetClientRect(parent, &shown)) {
            MapWindowPoints(parent, Window(), reinterpret_cast<POINT*>(&shown), 2);
            RECT visible;
            if (IntersectRect(&visible, &whole, &shown))
                client = visible;
        }
        RECT frame = client;
        InflateRect(&frame, -4, -4);
        FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        int middle = (client.top + client.bottom) / 2;
        {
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
                                                              : RGB(200, 200, 200);
        text.Text(L"状態: " + StateText(), {client.left, middle + 4, client.right, middle + 22}, stateColor,
                  DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }

private:
    enum class EState { Idle, Connecting, Connected };

    std::wstring StateText() const {
        return m_state == EState::Connected    ? L"接続中"
               : m_state == EState::Connecting ? L"接続しています..."
                                               : L"未接続";
    }

    bool OpenConnection(const std::wstring& host, const std::wstring& password, const std::wstring& quality,
                        bool stream) {
        if (host.empty() || IsHostRefused(host))
            return false;
        m_host = host;
        m_password = password;
        m_quality = quality;
        m_stream = stream;
        Invalidate();
        return true;
    }

    bool Connect() {
        if (m_state != EState::Idle || m_host.empty())
            return false;
        m_state = EState::Connecting;
        Invalidate();
        StartTimer(kConnectDelay);
        return true;
    }

    void Disconnect() {
        if (m_state == EState::Idle)
            return;
        bool wasConnected = m_state == EState::Connected;
        StopTimer();
        m_state = EState::Idle;
        Invalidate();
        FireStatusChanged(wasConnected ? NXVIEWER_DISCONNECTED : NXVIEWER_ENDED, 0);
    }

    // One record line that the integrated tool reads back: scrambled for this PC's address
    // when the address can be had and the texts allow it, else in the plain form.
    bool SaveConnection(const std::wstring& file, bool ask) {
        std::wstring path = file;
        if ((ask || path.empty()) && !AskSaveFile(L"接続情報 [保存]", file.empty() ? m_host + L".nxp" : file, &path))
            return false;
        ConnectionRecord record;
        record.host = ToAnsi(m_host);
        record.password = ToAnsi(m_password);
        record.transport = m_stream ? 1 : 0;
        record.quality = (m_quality.size() == 1 && m_quality[0] >= L'0' && m_quality[0] <= L'3') ? m_quality[0] - L'0' : 3;
        const uint32_t firstLine = NextRecordTag(kRecordTagSeed);
        CString key, line;
        QueryLocalAddressKey(key);
        if (key.IsEmpty() || !EncodeRecordLine(record, firstLine, key, line))
            if (!EncodeRecordLine(record, firstLine, CString(), line))
                return false;
        return WriteListFile(path, FromAnsi(line.Str()) + L"\r\n");
    }

    EState m_state = EState::Idle;
    std::wstring m_host;
    std::wstring m_password;
    std::wstring m_quality;
    bool m_stream = false;
    bool m_initialized = false;
};

} // namespace

IDispatch* CreateViewer() {
    CViewer* viewer = new (std::nothrow) CViewer();
    if (viewer)
        ApplyDefaults(viewer);
    return viewer ? static_cast<IDispatch*>(viewer) : nullptr;
}

} // namespace nxocx
