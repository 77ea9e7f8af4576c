// The list control with pretended connections (the suite runs with NERIX_COMPONENT_SIMULATE=1):
// lists in the connection-list format, the grid of tiles, keys and clicks, events and counts,
// saving for the integrated tool.
#include <olectl.h>

#include <algorithm>

#include "ListText.h"
#include "TestSupport.h"
#include "component/NerixIds.h"
#include "component/TileGrid.h"
#include "framework/Dispatch.h"
#include "integrated/ConnectionFile.h"
#include "records/ConnectionRecord.h"

namespace {

using A = CDispArg;
using nxocx::LayOutTiles;
using nxocx::STileGeometry;

// Drives the list control through its dispatch interface inside a hosted site, checking the status
// events each call fires, how the tile grid answers mouse and keys, and the files it reads and
// writes. SetUp hosts a fresh control and writes a list of three records, a rejected line and one
// more record, so an opened list holds three items. Open loads that file and clears the recorded
// events, so each test counts only what follows. Tests compare m_events status codes and argument
// words, and recompute tile positions with LayOutTiles to aim clicks and pixel reads at the
// control's own geometry. Pending connection attempts finish either by pumping messages or through
// the CompletePending hook.
class ListControl : public CComponentTest {
protected:
    void SetUp() override {
        CComponentTest::SetUp();
        m_site = Host(CLSID_NerixList, 1008);
        // A failed host leaves m_site empty; the assertion stops the test before m_disp is read
        // from it.
        ASSERT_TRUE(m_site);
        m_disp = m_site->GetDispatch();
        // The journal test builds its expected lines from this prefix.
        m_prefix = Prefix(NERIX_KIND_LIST);
        m_file = TempFilePath("list.nxl");
        // Three records, then a line the reader rejects: the reading ends there.
        WriteWholeFile(m_file, ListText({{"pc01", "pw1"}, {"pc02", "pw2"}, {"表示ソ", "パス"}}) + "Bogus,line\r\n" +
                                   ListText({{"pc09", ""}}));
    }
    void TearDown() override {
        // The control is released before its file is deleted and before the base teardown runs.
        m_site.reset();
        DeleteFileA(m_file.c_str());
        CComponentTest::TearDown();
    }
    void Open() {
        // FALSE means no file dialog is shown. Clearing afterwards drops the LISTCHANGED event the
        // open fires.
        ASSERT_TRUE(DispCallBool(m_disp, NXLIST_OPENLIST, {A::Text(m_file.c_str()), A::Bool(FALSE)}));
        m_events.events.clear();
    }
    CString NameAt(short index, BOOL* found = nullptr) {
        CString name;
        // The BOOL result says whether the index named an item; the name comes back through the
        // out argument and stays empty when nothing is found, as the index-3 case checks.
        BOOL ok = DispCallBool(m_disp, NXLIST_GETITEMNAME, {A::OutText(&name), A::Short(index), A::Short(0)});
        if (found)
            *found = ok;
        return name;
    }
    // Finishes a pretended attempt at once instead of waiting for the control's timer.
    void CompletePending() { Hook<PFN_NerixHookCompletePending>("NerixHookCompletePending")(NERIX_KIND_LIST, nullptr); }
    // The middle of a tile as the control lays it out now.
    POINT TileCentre(int index) {
        RECT client;
        GetClientRect(m_site->GetControlWindow(), &client);
        // The item count is read live, so the geometry matches the current list. Example: index 4
        // with 3 columns is column 1, row 1, so the centre is (1.5 tileWidth, 1.5 tileHeight).
        STileGeometry g = LayOutTiles(client.right, client.bottom, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));
        return POINT{(index % g.columns) * g.tileWidth + g.tileWidth / 2,
                     (index / g.columns) * g.tileHeight + g.tileHeight / 2};
    }
    void Key(UINT vk) { SendMessageW(m_site->GetControlWindow(), WM_KEYDOWN, vk, 0); }

    CControlSitePtr m_site;
    // Borrowed from m_site, so it must be read again whenever m_site is replaced, as the tile test
    // does.
    IDispatch* m_disp = nullptr;
    std::string m_prefix;
    std::string m_file;
};

TEST_F(ListControl, OpenListReadsTheRecordsAndSelectsTheFirst) {
    // Before any list: no items, an empty current name, and DISCONNECTED reports FALSE.
    EXPECT_EQ(0, DispCallShort(m_disp, NXLIST_GETITEMCOUNT, {}, -1));
    EXPECT_EQ("", DispGetText(m_disp, NXLIST_ITEMNAME, "?"));
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_DISCONNECTED, {}, TRUE));
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_OPENLIST, {A::Text("C:\\no\\such.nxl"), A::Bool(FALSE)}, TRUE));
    // The shell passes the command-line path in upper case, quotation marks and all.
    std::string quoted = "\"" + m_file + "\"";
    ASSERT_TRUE(DispCallBool(m_disp, NXLIST_OPENLIST, {A::Text(quoted.c_str()), A::Bool(FALSE)}));
    EXPECT_EQ((std::vector<long>{NXLIST_LISTCHANGED}), m_events.StatusCodes());
    // pc09 comes after the rejected line, so only three records count.
    EXPECT_EQ(3, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));
    EXPECT_EQ(0, DispCallShort(m_disp, NXLIST_GETCONNECTEDCOUNT, {}, -1));
    EXPECT_EQ("pc01", DispGetText(m_disp, NXLIST_ITEMNAME));
    // Now TRUE, because the current item exists and is not connected.
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_DISCONNECTED));
    struct {
        short index;
        BOOL found;
        const char* name;
    } cases[] = {{0, TRUE, "pc01"}, {1, TRUE, "pc02"}, {2, TRUE, "表示ソ"}, {3, FALSE, ""}, {-1, TRUE, "pc01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Starts at 2, which is neither TRUE nor FALSE, so the check proves NameAt wrote it.
        BOOL found = 2;
        EXPECT_EQ(c.name, NameAt(c.index, &found));
        EXPECT_EQ(c.found, found);
    }
    // Without a file name the control asks for one; a cancel keeps the list.
    auto answer = Hook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog");
    // A null answer to the Open dialog acts as a cancel. An open with an empty path then fails and
    // the three items stay.
    answer("Open", nullptr);
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_OPENLIST, {A::Text(""), A::Bool(TRUE)}, TRUE));
    EXPECT_EQ(3, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));
    // The next answer names a file holding one record, so the open replaces the list with that
    // single item.
    WriteWholeFile(m_file, ListText({{"other", "x"}}));
    answer("Open", m_file.c_str());
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_OPENLIST, {A::Text(""), A::Bool(TRUE)}));
    EXPECT_EQ(1, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));
    EXPECT_EQ("other", DispGetText(m_disp, NXLIST_ITEMNAME));
    // The old list tool's own lines are no records: the list comes out empty.
    WriteWholeFile(m_file, "NXL,pc01\r\nNXL,pc02\r\n");
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_OPENLIST, {A::Text(m_file.c_str()), A::Bool(FALSE)}));
    EXPECT_EQ(0, DispCallShort(m_disp, NXLIST_GETITEMCOUNT, {}, -1));
}

TEST_F(ListControl, ClicksArrowsAndTabMoveTheCurrentTile) {
    WriteWholeFile(m_file, ListText({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}, {"f", ""}}));
    m_site.reset();
    // At 600 x 420 the six tiles lay out as three columns and two rows, which the assertions below
    // confirm.
    m_site = Host(CLSID_NerixList, 1008, {0, 0, 600, 420}); // room for two rows of three
    ASSERT_TRUE(m_site);
    m_disp = m_site->GetDispatch();
    Open();
    HWND hwnd = m_site->GetControlWindow();
    // Without these codes a dialog host would take arrows and Tab for focus moves, and the control
    // would never see them.
    EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTTAB,
              SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTTAB));
    POINT at = TileCentre(4);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ((std::vector<long>{NXLIST_CURRENTCHANGED}), m_events.StatusCodes());
    // The second event argument packs the new current index into its low word.
    EXPECT_EQ(MAKELONG(4, 0), m_events.events.back().args[1]);
    EXPECT_EQ("e", DispGetText(m_disp, NXLIST_ITEMNAME));
    RECT client;
    GetClientRect(hwnd, &client);
    // With six tiles filling a 3 x 2 grid, this is taken as a point on no tile, so the current
    // item stays "e".
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 1, client.bottom - 1)); // no tile
    EXPECT_EQ("e", DispGetText(m_disp, NXLIST_ITEMNAME));

    STileGeometry g = LayOutTiles(client.right, client.bottom, 6);
    ASSERT_EQ(3, g.columns);
    ASSERT_EQ(2, g.rowsShown);
    const struct {
        UINT key;
        const char* expected;
    } moves[] = {{VK_UP, "b"},  {VK_LEFT, "a"}, {VK_LEFT, "a"}, {VK_DOWN, "d"}, {VK_RIGHT, "e"},
                 {VK_TAB, "f"}, {VK_TAB, "a"},  {VK_END, "f"},  {VK_HOME, "a"}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.expected);
        Key(m.key);
        EXPECT_EQ(m.expected, DispGetText(m_disp, NXLIST_ITEMNAME));
    }
    // Only real moves report a change: the repeated Left did not.
    EXPECT_EQ(9u, m_events.events.size());
    // A double click on a tile selects it, then fires the stock double click.
    m_events.events.clear();
    at = TileCentre(2);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    // The button-down makes tile 2 current (the status event); the double click then adds the
    // stock event, two in all.
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ASSERT_EQ(2u, m_events.events.size());
    EXPECT_EQ(NXEVENT_STATUSCHANGED, m_events.events[0].dispid);
    EXPECT_EQ(DISPID_DBLCLICK, m_events.events[1].dispid);
    EXPECT_EQ("c", DispGetText(m_disp, NXLIST_ITEMNAME));
}

TEST_F(ListControl, ConnectAndDisconnectReportTheItemPositionThenTheState) {
    Open();
    // Counts as the shell reads them inside each event.
    std::vector<short> connectedAtEvent;
    // Runs inside each event, so it records the count as the shell would see it at that moment.
    m_events.onEvent = [&](const CRecordedEvent&) {
        connectedAtEvent.push_back(DispCallShort(m_disp, NXLIST_GETCONNECTEDCOUNT, {}, -1));
    };
    // -1, -1 selects the current item, pc01 at index 0, so the event carries position 0.
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_CONNECT, {A::Bool(TRUE), A::Short(-1), A::Short(-1)}));
    EXPECT_EQ((std::vector<long>{NXLIST_CONNECTING}), m_events.StatusCodes());
    EXPECT_EQ(MAKELONG(0, 0), m_events.events[0].args[1]);
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_DISCONNECTED, {}, TRUE)); // on its way
    // The timer completes the attempt.
    ASSERT_TRUE(PumpUntil([&] { return m_events.StatusCodes().size() >= 3; }));
    EXPECT_EQ((std::vector<long>{NXLIST_CONNECTING, NXLIST_STATUSCLEAR, NXLIST_ITEMCONNECTED}), m_events.StatusCodes());
    // The count is still 0 at CONNECTING but already 1 at STATUSCLEAR, so the item counts as
    // connected before the clear is reported.
    EXPECT_EQ((std::vector<short>{0, 1, 1}), connectedAtEvent);
    // Item 0 is already connected, so a second connect fails.
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_CONNECT, {A::Bool(TRUE), A::Short(0), A::Short(0)}, TRUE));

    m_events.events.clear();
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_CONNECT, {A::Bool(TRUE), A::Short(2), A::Short(0)}));
    // Completes in this call, so the three events can be checked without pumping.
    CompletePending();
    ASSERT_EQ(3u, m_events.events.size());
    EXPECT_EQ((std::vector<long>{NXLIST_CONNECTING, MAKELONG(2, 0)}), m_events.events[0].args);
    EXPECT_EQ((std::vector<long>{NXLIST_ITEMCONNECTED, MAKELONG(2, 0)}), m_events.events[2].args);
    EXPECT_EQ(2, DispCallShort(m_disp, NXLIST_GETCONNECTEDCOUNT));

    m_events.events.clear();
    EXPECT_EQ(S_OK, DispCall(m_disp, NXLIST_DISCONNECT, {A::Short(-1), A::Short(-1)}));
    CompletePending();
    EXPECT_EQ((std::vector<long>{NXLIST_DISCONNECTING, NXLIST_STATUSCLEAR, NXLIST_ITEMDISCONNECTED}),
              m_events.StatusCodes());
    // DISCONNECTED follows the current item: pc01 is disconnected while item 2 stays connected,
    // leaving a count of 1.
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_DISCONNECTED));
    EXPECT_EQ(1, DispCallShort(m_disp, NXLIST_GETCONNECTEDCOUNT));
    // A position past the end names nothing.
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_CONNECT, {A::Bool(TRUE), A::Short(3), A::Short(0)}, TRUE));
    // The callback captures locals by reference, so it must not outlive the test.
    m_events.onEvent = nullptr;
}

TEST_F(ListControl, ConnectAllAndDisconnectAllGoThroughEveryItemInTurn) {
    Open();
    EXPECT_EQ(S_OK, DispCall(m_disp, NXLIST_CONNECTALL));
    // Only the first item's attempt has started.
    EXPECT_EQ(1u, m_events.events.size()); // one pretended attempt at a time
    // One call yields all nine events, so each finished attempt starts the next within it.
    CompletePending();
    std::vector<long> oneByOne;
    for (int index = 0; index < 3; ++index) {
        oneByOne.insert(oneByOne.end(), {NXLIST_CONNECTING, NXLIST_STATUSCLEAR, NXLIST_ITEMCONNECTED});
        // Each item owns three events, so its CONNECTING event sits at index × 3; item 2's is
        // event 6, carrying position 2.
        EXPECT_EQ(MAKELONG(index, 0), m_events.events[static_cast<size_t>(index) * 3].args[1]);
    }
    EXPECT_EQ(oneByOne, m_events.StatusCodes());
    EXPECT_EQ(3, DispCallShort(m_disp, NXLIST_GETCONNECTEDCOUNT));

    m_events.events.clear();
    EXPECT_EQ(S_OK, DispCall(m_disp, NXLIST_DISCONNECTALL));
    ASSERT_TRUE(PumpUntil([&] { return DispCallShort(m_disp, NXLIST_GETCONNECTEDCOUNT, {}, -1) == 0; }));
    // Three events per item, as for connecting.
    EXPECT_EQ(9u, m_events.events.size());
}

TEST_F(ListControl, DeleteItemAndDeleteAllReportTheChange) {
    Open();
    DispCall(m_disp, NXLIST_CONNECT, {A::Bool(TRUE), A::Short(1), A::Short(0)});
    // Deleting the item still connecting first clears its status, then reports the deletion.
    EXPECT_EQ(S_OK, DispCall(m_disp, NXLIST_DELETEITEM, {A::Short(1), A::Short(0)})); // the one connecting
    EXPECT_EQ((std::vector<long>{NXLIST_CONNECTING, NXLIST_STATUSCLEAR, NXLIST_ITEMDELETED}), m_events.StatusCodes());
    EXPECT_EQ(2, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));
    // Later items move down one place after a deletion.
    EXPECT_EQ("表示ソ", NameAt(1));
    // The deleted item's attempt went with it, so nothing connects.
    CompletePending(); // nothing left pending
    EXPECT_EQ(0, DispCallShort(m_disp, NXLIST_GETCONNECTEDCOUNT, {}, -1));

    m_events.events.clear();
    EXPECT_EQ(S_OK, DispCall(m_disp, NXLIST_DELETEITEM, {A::Short(-1), A::Short(-1)})); // current: pc01
    // With pc01 gone, the only item left becomes current.
    EXPECT_EQ("表示ソ", DispGetText(m_disp, NXLIST_ITEMNAME));
    EXPECT_EQ(S_OK, DispCall(m_disp, NXLIST_DELETEALL));
    // DELETEITEM reports ITEMDELETED and DELETEALL reports LISTCHANGED, in that order.
    EXPECT_EQ((std::vector<long>{NXLIST_ITEMDELETED, NXLIST_LISTCHANGED}), m_events.StatusCodes());
    EXPECT_EQ(0, DispCallShort(m_disp, NXLIST_GETITEMCOUNT, {}, -1));
    EXPECT_EQ("", DispGetText(m_disp, NXLIST_ITEMNAME, "?"));
    // On an empty list, the current item names nothing.
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_CONNECT, {A::Bool(TRUE), A::Short(-1), A::Short(-1)}, TRUE));
}

TEST_F(ListControl, FullScreenAndAutoScrollSwitchesReportTheirState) {
    struct {
        DISPID set, get;
        BOOL value;
        long code;
    } cases[] = {
        {NXLIST_SETFULLSCREEN, NXLIST_GETFULLSCREEN, TRUE, NXLIST_FULLSCREENON},
        {NXLIST_SETFULLSCREEN, NXLIST_GETFULLSCREEN, FALSE, NXLIST_FULLSCREENOFF},
        {NXLIST_SETAUTOSCROLL, NXLIST_GETAUTOSCROLL, TRUE, NXLIST_AUTOSCROLLON},
        {NXLIST_SETAUTOSCROLL, NXLIST_GETAUTOSCROLL, FALSE, NXLIST_AUTOSCROLLOFF},
    };
    // Both switches start off.
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_GETFULLSCREEN, {}, TRUE));
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_GETAUTOSCROLL, {}, TRUE));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_events.events.clear();
        // The event handler reads the new state, as the shell does.
        BOOL seen = 2;
        // The setter must store the new state before firing the event, or the value read here
        // would be the old one.
        m_events.onEvent = [&](const CRecordedEvent&) { seen = DispCallBool(m_disp, c.get, {}, 2); };
        EXPECT_TRUE(DispCallBool(m_disp, c.set, {A::Bool(c.value)}));
        // Cleared before the loop variable it captures goes out of scope.
        m_events.onEvent = nullptr;
        EXPECT_EQ((std::vector<long>{c.code}), m_events.StatusCodes());
        EXPECT_EQ(c.value, seen);
    }
}

// Reads a pixel of the control's window as it is on the screen.
COLORREF WindowPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    // GetPixel returns CLR_INVALID for a point outside the clipping region, and that matches no
    // tile colour.
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

TEST_F(ListControl, AutoScrollPagesThroughTilesThatDoNotFitAndKeysKeepTheCurrentInView) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 20; ++i)
        many.push_back({"pc" + std::to_string(i), ""});
    WriteWholeFile(m_file, ListText(many));
    Open();
    HWND hwnd = m_site->GetControlWindow();
    RECT client;
    GetClientRect(hwnd, &client);
    // Twenty tiles in the default host size need more rows than can be shown, which is what makes
    // scrolling possible.
    STileGeometry g = LayOutTiles(client.right, client.bottom, 20);
    ASSERT_GT(g.rows, g.rowsShown); // 400 x 300 cannot show 20 tiles of the least width
    // The current tile's frame is at the top left now.
    UpdateWindow(hwnd);
    // x = 2 lies on the left edge of tile 0's frame at mid-height; this colour marks the current
    // tile.
    COLORREF frame = WindowPixel(hwnd, 2, g.tileHeight / 2);
    EXPECT_EQ(RGB(255, 200, 40), frame);
    // Moving past the bottom row scrolls the grid: the current tile shows at the top.
    for (int i = 0; i < g.rowsShown; ++i)
        Key(VK_DOWN);
    UpdateWindow(hwnd);
    // Reads the frame's left edge at mid-height of the row index rowsShown - 1.
    EXPECT_EQ(RGB(255, 200, 40), WindowPixel(hwnd, 2, (g.rowsShown - 1) * g.tileHeight + g.tileHeight / 2));
    Key(VK_HOME);
    UpdateWindow(hwnd);
    EXPECT_EQ(RGB(255, 200, 40), WindowPixel(hwnd, 2, g.tileHeight / 2));
    // Auto-scroll turns the page every six seconds: the first tile goes out of view.
    DispCallBool(m_disp, NXLIST_SETAUTOSCROLL, {A::Bool(TRUE)});
    // Waits up to 9000 ms, longer than one page period, for the frame to leave the top-left tile.
    EXPECT_TRUE(PumpUntil([&] { return WindowPixel(hwnd, 2, g.tileHeight / 2) != RGB(255, 200, 40); }, 9000));
    // Switched off so the page timer stops before the control is torn down.
    DispCallBool(m_disp, NXLIST_SETAUTOSCROLL, {A::Bool(FALSE)});
}

TEST_F(ListControl, SavedListsOpenInTheIntegratedToolAndTheOtherOperationsAreJournalled) {
    Open();
    std::string one = TempFilePath("one.nxp"), all = TempFilePath("all.nxl");
    auto answer = Hook<PFN_NerixHookAnswerDialog>("NerixHookAnswerDialog");
    // Answers are queued by dialog title before the calls that open those dialogs.
    answer("Information", "");
    answer("PowerOn", "pc01,00-00-00-00-00-01,127.0.0.1,9"); // (loopback only here)
    answer("Save", one.c_str());
    // Only the calls below appear in the journal.
    Hook<PFN_NerixHookClearJournal>("NerixHookClearJournal")();
    // TRUE asks for a path, so the Save answer decides where the item goes; the journal records
    // both the call and the chosen path.
    EXPECT_TRUE(
        DispCallBool(m_disp, NXLIST_SAVEITEM, {A::Text("pc01.nxp"), A::Bool(TRUE), A::Short(-1), A::Short(-1)}));
    answer("Save", all.c_str());
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_SAVEALL, {A::Text(""), A::Bool(TRUE)}));
    // Pretended connections have no screen to operate.
    EXPECT_FALSE(DispCallBool(m_disp, NXLIST_REMOTECONTROL, {A::Short(-1), A::Short(-1)}, TRUE));
    EXPECT_EQ(S_OK, DispCall(m_disp, NXLIST_SHOWINFORMATION, {A::Short(-1), A::Short(-1)}));
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_REMOTEPOWERON));
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_SETTOOLBARSHOWN, {A::Bool(FALSE)}));
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_SETINITIALFLAG, {A::Bool(FALSE)}));
    // Each call is journalled with its arguments, and each dialog as its bracketed title and
    // answer. The PowerOn entry holds only the first two comma fields of the answer.
    std::vector<std::string> expected = {
        m_prefix + "SaveItem(\"pc01.nxp\",TRUE,-1,-1)",
        m_prefix + "[Save] \"" + one + "\"",
        m_prefix + "SaveAll(\"\",TRUE)",
        m_prefix + "[Save] \"" + all + "\"",
        m_prefix + "RemoteControl(-1,-1)",
        m_prefix + "ShowInformation(-1,-1)",
        m_prefix + "[Information] OK",
        m_prefix + "RemotePowerOn()",
        m_prefix + "[PowerOn] \"pc01,00-00-00-00-00-01\"",
        m_prefix + "SetToolBarShown(FALSE)",
        m_prefix + "SetInitialFlag(FALSE)",
    };
    EXPECT_EQ(expected, JournalLines());

    // Both files are lists the integrated tool reads, passwords and all.
    struct {
        std::string path;
        std::vector<std::string> hosts, passwords;
    } files[] = {{one, {"pc01"}, {"pw1"}}, {all, {"pc01", "pc02", "表示ソ"}, {"pw1", "pw2", "パス"}}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        CConnectionFile file;
        // Mode 1, as in the reading helper.
        file.UseFile(f.path.c_str(), 1);
        std::vector<std::string> hosts, passwords;
        CString host, password;
        int transport = 0, quality = 0;
        while (file.ReadRecord(host, password, transport, quality)) {
            hosts.push_back(host.Str());
            passwords.push_back(password.Str());
            // The control writes each record with transport 1 and quality 0.
            EXPECT_EQ(1, transport);
            EXPECT_EQ(0, quality);
        }
        EXPECT_EQ(f.hosts, hosts);
        EXPECT_EQ(f.passwords, passwords);
    }
    // And what the integrated tool writes, the list opens.
    {
        CConnectionFile file;
        // Mode 0 rewrites the file the control saved.
        file.UseFile(all.c_str(), 0);
        ConnectionRecord r;
        r.transport = 1;
        for (const char* host : {"mine-1", "\"mine\" 2", "表-3"}) {
            r.host = host;
            r.password = "pw";
            // FALSE asks for the plain form, so the quoted and code page 932 hosts are written as
            // they are.
            EXPECT_TRUE(file.WriteRecord(r, FALSE));
        }
        file.CloseFile();
    }
    EXPECT_TRUE(DispCallBool(m_disp, NXLIST_OPENLIST, {A::Text(all.c_str()), A::Bool(FALSE)}));
    EXPECT_EQ(3, DispCallShort(m_disp, NXLIST_GETITEMCOUNT));
    EXPECT_EQ("mine-1", NameAt(0));
    // The quotation marks in the host come back unchanged.
    EXPECT_EQ("\"mine\" 2", NameAt(1));
    EXPECT_EQ("表-3", NameAt(2));
    DeleteFileA(one.c_str());
    DeleteFileA(all.c_str());
}

} // namespace
