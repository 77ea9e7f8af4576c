// The list control: many remote PCs, one current. Connections are simulated: one attempt at a
// time, each completing on the control's timer (or at once through the test hook).
#include <deque>
#include <new>

#include "component/Control.h"
#include "component/Controls.h"
#include "component/NerixHooks.h"
#include "component/NerixIds.h"

namespace nxocx {
namespace {

constexpr UINT kStepDelay = 300;
constexpr int kHeaderHeight = 22;
constexpr int kRowHeight = 20;

const std::vector<COperation> kListOperations = {
    {NXLIST_ITEMNAME, "ItemName", true, EArg::Text, {}},
    {NXLIST_DISCONNECTED, "Disconnected", true, EArg::Bool, {}},
    {NXLIST_CONNECTALL, "ConnectAll", false, EArg::None, {}},
    {NXLIST_CONNECT, "Connect", false, EArg::Bool, {EArg::Bool, EArg::Short, EArg::Short}},
    {NXLIST_DISCONNECT, "Disconnect", false, EArg::None, {EArg::Short, EArg::Short}},
    {NXLIST_DISCONNECTALL, "DisconnectAll", false, EArg::None, {}},
    {NXLIST_DELETEITEM, "DeleteItem", false, EArg::None, {EArg::Short, EArg::Short}},
    {NXLIST_DELETEALL, "DeleteAll", false, EArg::None, {}},
    {NXLIST_SHOWINFORMATION, "ShowInformation", false, EArg::None, {EArg::Short, EArg::Short}},
    {NXLIST_REMOTECONTROL, "RemoteControl", false, EArg::Bool, {EArg::Short, EArg::Short}},
    {NXLIST_SETAUTOSCROLL, "SetAutoScroll", false, EArg::Bool, {EArg::Bool}},
    {NXLIST_SETTOOLBARSHOWN, "SetToolBarShown", false, EArg::Bool, {EArg::Bool}},
    {NXLIST_SETINITIALFLAG, "SetInitialFlag", false, EArg::Bool, {EArg::Bool}},
    {NXLIST_SAVEITEM, "SaveItem", false, EArg::Bool, {EArg::Text, EArg::Bool, EArg::Short, EArg::Short}},
    {NXLIST_SAVEALL, "SaveAll", false, EArg::Bool, {EArg::Text, EArg::Bool}},
    {NXLIST_OPENLIST, "OpenList", false, EArg::Bool, {EArg::Text, EArg::Bool}},
    {NXLIST_GETAUTOSCROLL, "GetAutoScroll", false, EArg::Bool, {}},
    {NXLIST_GETITEMNAME, "GetItemName", false, EArg::Bool, {EArg::OutText, EArg::Short, EArg::Short}},
    {NXLIST_GETITEMCOUNT, "GetItemCount", false, EArg::Short, {}},
    {NXLIST_GETCONNECTEDCOUNT, "GetConnectedCount", false, EArg::Short, {}},
    {NXLIST_SETFULLSCREEN, "SetFullScreen", false, EArg::Bool, {EArg::Bool}},
    {NXLIST_GETFULLSCREEN, "GetFullScreen", false, EArg::Bool, {}},
    {NXLIST_REMOTEPOWERON, "RemotePowerOn", false, EArg::Bool, {}},
};

class CListControl final : public CControlBase {
public:
    CListControl() : CControlBase(NERIX_KIND_LIST, CLSID_NerixList, DIID_NerixListEvents, L"List", &kListOperations) {}

    bool ApplyStateDefault(const std::string& operation, long value) override {
        if (operation == "GetFullScreen")
            m_fullScreen = value != 0;
        else if (operation == "GetAutoScroll")
            m_autoScroll = value != 0;
        else
            return false;
        return true;
    }

    void CompletePending() override {
        CComRef<CControlBase> keep(this);
        while (!m_pending.empty())
            FinishStep();
    }

protected:
    void Execute(const COperation& op, const CCallArgs& args, VARIANT* result) override {
        switch (op.id) {
        case NXLIST_ITEMNAME:
            SetText(result, m_current >= 0 ? m_items[static_cast<size_t>(m_current)].host : std::wstring());
            break;
        case NXLIST_DISCONNECTED:
            SetBool(result, m_current >= 0 && State(m_current) == EState::Idle);
            break;
        case NXLIST_CONNECTALL:
            for (int i = 0; i < Count(); ++i)
                Queue(i, true);
            break;
        case NXLIST_CONNECT:
            SetBool(result, Queue(Resolve(args.Short(1), args.Short(2)), true));
            break;
        case NXLIST_DISCONNECT:
            Queue(Resolve(args.Short(0), args.Short(1)), false);
            break;
        case NXLIST_DISCONNECTALL:
            for (int i = 0; i < Count(); ++i)
                Queue(i, false);
            break;
        case NXLIST_DELETEITEM:
            DeleteItem(Resolve(args.Short(0), args.Short(1)));
            break;
        case NXLIST_DELETEALL:
            DeleteAll();
            break;
        case NXLIST_SHOWINFORMATION:
            if (int row = Resolve(args.Short(0), args.Short(1)); row >= 0)
                ShowMessage(L"接続先: " + Host(row) + L"\n状態: " + StateText(row));
            break;
        case NXLIST_REMOTECONTROL: {
            int row = Resolve(args.Short(0), args.Short(1));
            if (row >= 0)
                ShowMessage(L"リモートコントロール: " + Host(row));
            SetBool(result, row >= 0);
            break;
        }
        case NXLIST_SETAUTOSCROLL:
            m_autoScroll = args.Bool(0);
            Invalidate();
            FireStatusChanged(m_autoScroll ? NXLIST_AUTOSCROLLON : NXLIST_AUTOSCROLLOFF, 0);
            SetBool(result, true);
            break;
        case NXLIST_SETTOOLBARSHOWN:
            m_toolBarShown = args.Bool(0);
            Invalidate();
            SetBool(result, true);
            break;
        case NXLIST_SETINITIALFLAG:
            m_initialFlag = args.Bool(0);
            SetBool(result, true);
            break;
        case NXLIST_SAVEITEM:
            SetBool(result, SaveItem(args.Text(0), args.Bool(1), Resolve(args.Short(2), args.Short(3))));
            break;
        case NXLIST_SAVEALL:
            SetBool(result, SaveAll(args.Text(0), args.Bool(1)));
            break;
        case NXLIST_OPENLIST:
            SetBool(result, OpenList(args.Text(0)));
            break;
        case NXLIST_GETAUTOSCROLL:
            SetBool(result, m_autoScroll);
            break;
        case NXLIST_GETITEMNAME: {
            int row = Resolve(args.Short(1), args.Short(2));
            if (row >= 0 && args.Out(0)) {
                SysFreeString(*args.Out(0));
                *args.Out(0) = SysAllocString(Host(row).c_str());
            }
            SetBool(result, row >= 0);
            break;
        }
        case NXLIST_GETITEMCOUNT:
            SetShort(result, static_cast<short>(Count()));
            break;
        case NXLIST_GETCONNECTEDCOUNT: {
            short connected = 0;
            for (const CItem& item : m_items)
                connected = static_cast<short>(connected + (item.connected ? 1 : 0));
            SetShort(result, connected);
            break;
        }
        case NXLIST_SETFULLSCREEN:
            m_fullScreen = args.Bool(0);
            Invalidate();
            FireStatusChanged(m_fullScreen ? NXLIST_FULLSCREENON : NXLIST_FULLSCREENOFF, 0);
            SetBool(result, true);
            break;
        case NXLIST_GETFULLSCREEN:
            SetBool(result, m_fullScreen);
            break;
        case NXLIST_REMOTEPOWERON: {
            SetBool(result, PowerOn(m_current >= 0 ? Host(m_current) : std::wstring()));
            break;
        }
        default:
            break;
        }
    }

    void OnTimer() override {
        if (m_pending.empty()) {
            StopTimer();
            return;
        }
        FinishStep();
    }

    void OnClick(int, int y) override {
        if (y >= kHeaderHeight)
            Select((y - kHeaderHeight) / kRowHeight);
    }

    void OnKey(UINT key) override {
        if (key == VK_UP)
            Select(m_current > 0 ? m_current - 1 : 0);
        else if (key == VK_DOWN)
            Select(m_current + 1);
    }

    void Paint(HDC dc, const RECT& client) override {
        CFacePainter::Fill(dc, client, RGB(250, 250, 252));
        RECT header = {client.left, client.top, client.right, client.top + kHeaderHeight};
        CFacePainter::Fill(dc, header, RGB(52, 70, 110));
        short connected = 0;
        for (const CItem& item : m_items)
            connected = static_cast<short>(connected + (item.connected ? 1 : 0));
        CFacePainter text(dc, 13, false);
        std::wstring title = L" Nerix リスト  " + std::to_wstring(Count()) + L" 台 / 接続 " +
                             std::to_wstring(connected) + L" 台" + (m_fullScreen ? L"  [全画面]" : L"") +
                             (m_autoScroll ? L"  [自動スクロール]" : L"");
        text.Text(title, header, RGB(255, 255, 255), DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        if (m_items.empty()) {
            RECT rc = {client.left, client.top + kHeaderHeight, client.right, client.bottom};
            text.Text(L"(リストは空です)", rc, RGB(128, 128, 128), DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            return;
        }
        for (int row = 0; row < Count(); ++row) {
            int top = client.top + kHeaderHeight + row * kRowHeight;
            if (top >= client.bottom)
                break;
            RECT line = {client.left, top, client.right, top + kRowHeight};
            bool current = row == m_current;
            if (current)
                CFacePainter::Fill(dc, line, RGB(200, 220, 255));
            COLORREF ink = RGB(20, 20, 20);
            text.Text(current ? L"▶" : L"", {line.left + 4, line.top, line.left + 22, line.bottom}, RGB(40, 80, 200),
                      DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            text.Text(Host(row), {line.left + 24, line.top, line.right - 120, line.bottom}, ink,
                      DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            EState state = State(row);
            COLORREF stateInk = state == EState::Connected ? RGB(0, 140, 60)
                                : state == EState::Idle    ? RGB(110, 110, 110)
                                                           : RGB(200, 120, 0);
            text.Text(StateText(row), {line.right - 116, line.top, line.right - 4, line.bottom}, stateInk,
                      DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        }
    }

private:
    struct CItem {
        unsigned id;
        std::wstring host;
        bool connected;
    };
    struct CStep {
        unsigned id;
        bool connect;
    };
    enum class EState { Idle, Connecting, Connected, Disconnecting };

    int Count() const { return static_cast<int>(m_items.size()); }
    const std::wstring& Host(int row) const { return m_items[static_cast<size_t>(row)].host; }
    int RowOf(unsigned id) const {
        for (int row = 0; row < Count(); ++row) {
            if (m_items[static_cast<size_t>(row)].id == id)
                return row;
        }
        return -1;
    }
    // -1, -1 (or any negative row) is the current item.
    int Resolve(short row, short) const {
        if (row < 0)
            return m_current;
        return row < Count() ? row : -1;
    }
    const CStep* PendingOf(int row) const {
        for (const CStep& step : m_pending) {
            if (step.id == m_items[static_cast<size_t>(row)].id)
                return &step;
        }
        return nullptr;
    }
    EState State(int row) const {
        if (const CStep* step = PendingOf(row))
            return step->connect ? EState::Connecting : EState::Disconnecting;
        return m_items[static_cast<size_t>(row)].connected ? EState::Connected : EState::Idle;
    }
    std::wstring StateText(int row) const {
        switch (State(row)) {
        case EState::Connected:
            return L"接続中";
        case EState::Connecting:
            return L"接続しています...";
        case EState::Disconnecting:
            return L"切断しています...";
        default:
            return L"未接続";
        }
    }

    void Select(int row) {
        if (row < 0 || row >= Count() || row == m_current)
            return;
        m_current = row;
        Invalidate();
        FireStatusChanged(NXLIST_CURRENTCHANGED, MAKELONG(row, 0));
    }

    // Queues a connect or disconnect of a row; false when there is nothing to do.
    bool Queue(int row, bool connect) {
        if (row < 0 || PendingOf(row) || m_items[static_cast<size_t>(row)].connected == connect)
            return false;
        m_pending.push_back({m_items[static_cast<size_t>(row)].id, connect});
        Invalidate();
        if (m_pending.size() == 1)
            BeginStep();
        return true;
    }

    void BeginStep() {
        const CStep& step = m_pending.front();
        int row = RowOf(step.id);
        StartTimer(kStepDelay);
        FireStatusChanged(step.connect ? NXLIST_CONNECTING : NXLIST_DISCONNECTING, MAKELONG(row, 0));
    }

    void FinishStep() {
        CStep step = m_pending.front();
        m_pending.pop_front();
        int row = RowOf(step.id);
        if (row >= 0)
            m_items[static_cast<size_t>(row)].connected = step.connect;
        if (m_pending.empty())
            StopTimer();
        Invalidate();
        FireStatusChanged(NXLIST_STATUSCLEAR, 0);
        if (row >= 0)
            FireStatusChanged(step.connect ? NXLIST_ITEMCONNECTED : NXLIST_ITEMDISCONNECTED, MAKELONG(row, 0));
        if (!m_pending.empty())
            BeginStep();
    }

    void DeleteItem(int row) {
        if (row < 0)
            return;
        unsigned id = m_items[static_cast<size_t>(row)].id;
        bool wasActive = !m_pending.empty() && m_pending.front().id == id;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            it = it->id == id ? m_pending.erase(it) : it + 1;
        }
        m_items.erase(m_items.begin() + row);
        if (m_current > row || m_current >= Count())
            --m_current;
        Invalidate();
        if (wasActive) {
            FireStatusChanged(NXLIST_STATUSCLEAR, 0);
            if (m_pending.empty())
                StopTimer();
            else
                BeginStep();
        }
        FireStatusChanged(NXLIST_ITEMDELETED, MAKELONG(row, 0));
    }

    void DeleteAll() {
        bool busy = !m_pending.empty();
        m_pending.clear();
        StopTimer();
        m_items.clear();
        m_current = -1;
        Invalidate();
        if (busy)
            FireStatusChanged(NXLIST_STATUSCLEAR, 0);
        FireStatusChanged(NXLIST_LISTCHANGED, 0);
    }

    bool OpenList(const std::wstring& file) {
        std::wstring path = file;
        if (path.empty() && !AskOpenFile(L"接続情報 [読込]", &path))
            return false;
        std::wstring text;
        if (!ReadListFile(path, &text))
            return false;
        std::vector<CItem> items;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(L'\n', start);
            std::wstring host =
                HostOfLine(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
            if (!host.empty())
                items.push_back({m_nextId++, host, false});
            start = end == std::wstring::npos ? text.size() : end + 1;
        }
        bool busy = !m_pending.empty();
        m_pending.clear();
        StopTimer();
        m_items = std::move(items);
        m_current = m_items.empty() ? -1 : 0;
        Invalidate();
        if (busy)
            FireStatusChanged(NXLIST_STATUSCLEAR, 0);
        FireStatusChanged(NXLIST_LISTCHANGED, 0);
        return true;
    }

    std::wstring LineOf(int row) const { return L"NXL," + Host(row) + L"\r\n"; }

    bool SaveItem(const std::wstring& file, bool ask, int row) {
        if (row < 0)
            return false;
        std::wstring path = file;
        if ((ask || path.empty()) && !AskSaveFile(L"接続情報 [保存]", file.empty() ? Host(row) + L".nxp" : file, &path))
            return false;
        return WriteListFile(path, LineOf(row));
    }

    bool SaveAll(const std::wstring& file, bool ask) {
        std::wstring path = file;
        if ((ask || path.empty()) && !AskSaveFile(L"接続情報 [保存]", file.empty() ? L"Nerix.nxl" : file, &path))
            return false;
        std::wstring text;
        for (int row = 0; row < Count(); ++row)
            text += LineOf(row);
        return WriteListFile(path, text);
    }

    std::vector<CItem> m_items;
    std::deque<CStep> m_pending; // the front one is in progress
    unsigned m_nextId = 1;
    int m_current = -1;
    bool m_fullScreen = false;
    bool m_autoScroll = false;
    bool m_toolBarShown = true;
    bool m_initialFlag = false;
};

} // namespace

IDispatch* CreateList() {
    CListControl* list = new (std::nothrow) CListControl();
    if (list)
        ApplyDefaults(list);
    return list ? static_cast<IDispatch*>(list) : nullptr;
}

} // namespace nxocx
