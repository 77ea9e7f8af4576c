// The caption as status line: current item and the connecting / disconnecting status.
#include <gtest/gtest.h>

#include "ListToolTestSupport.h"

namespace {

class ListToolTitle : public ::testing::Test, public ListToolFixture {
protected:
    // A failed ASSERT in SetUp skips the test body, so no test runs against a dialog without a
    // control.
    void SetUp() override { ASSERT_TRUE(Open()) << "is Nerix.ocx registered?"; }
    void SetCurrent(const char* name) {
        // The control answers the "ItemName" read with this text. The current-changed event then
        // makes the dialog read it again and rebuild the caption.
        SetResultText("ItemName", name);
        Fire(NXLIST_CURRENTCHANGED);
    }
};

} // namespace

TEST_F(ListToolTitle, ShowsTheCurrentItemAndTheStatusInBrackets) {
    EXPECT_EQ(" Nerix リストツール", Title());
    SetCurrent("PC-A");
    EXPECT_EQ(" Nerix リストツール - PC-A", Title());

    // Connecting to row 2, column 1 of the list.
    SetItemName(2, 1, TRUE, "PC-B");
    // MAKELONG(2, 1) packs row 2 into the low word and column 1 into the high word, which matches
    // the position given to SetItemName.
    Fire(NXLIST_CONNECTING, MAKELONG(2, 1));
    EXPECT_EQ(" Nerix リストツール - PC-A   [ PC-B に接続しています．．． ]", Title());
    // A change event updates the name only; the status stays.
    SetCurrent("PC-C");
    EXPECT_EQ(" Nerix リストツール - PC-C   [ PC-B に接続しています．．． ]", Title());
    Fire(NXLIST_STATUSCLEAR);
    EXPECT_EQ(" Nerix リストツール - PC-C", Title());

    SetCurrent("");
    Fire(NXLIST_DISCONNECTING, MAKELONG(2, 1));
    EXPECT_EQ(" Nerix リストツール   [ PC-B を切断しています．．． ]", Title());
    Fire(NXLIST_STATUSCLEAR);
    EXPECT_EQ(" Nerix リストツール", Title());
}

TEST_F(ListToolTitle, TheItemPositionIsTwoSigned16BitHalvesOfTheParameter) {
    struct Case {
        long parameter;
        const char* call;
    } cases[] = {
        {MAKELONG(3, 0), "GetItemName(out,3,0)"},
        {MAKELONG(0, 4), "GetItemName(out,0,4)"},
        {static_cast<long>(0xFFFFFFFF), "GetItemName(out,-1,-1)"},
        {MAKELONG(0x8000, 0x7FFF), "GetItemName(out,-32768,32767)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Clearing the journal on each pass leaves only this event's single GetItemName call in
        // it.
        ClearJournal();
        Fire(NXLIST_CONNECTING, c.parameter);
        EXPECT_EQ((std::vector<std::string>{c.call}), Calls());
    }
}

TEST_F(ListToolTitle, ANameThatCannotBeHadLeavesTheStatusEmpty) {
    SetCurrent("PC-A");
    SetItemName(1, 0, TRUE, "PC-B");
    Fire(NXLIST_CONNECTING, MAKELONG(1, 0));
    // The lookup fails (FALSE, no name), so the disconnecting status replaces the connecting one
    // with nothing and the caption loses its brackets.
    SetItemName(5, 0, FALSE, nullptr);
    Fire(NXLIST_DISCONNECTING, MAKELONG(5, 0));
    EXPECT_EQ(" Nerix リストツール - PC-A", Title());
    // An empty name that was found still shows the status.
    SetItemName(6, 0, TRUE, "");
    Fire(NXLIST_CONNECTING, MAKELONG(6, 0));
    // The name is empty, so two blanks stand between the bracket and the status text.
    EXPECT_EQ(" Nerix リストツール - PC-A   [  に接続しています．．． ]", Title());
}

TEST_F(ListToolTitle, ALongNameIsCutToTheBufferAtACharacterBoundary) {
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(255, 'x'), std::string(255, 'x')},
        // 表 and ソ end in the byte 0x5C; byte 255 would be the first half of a character.
        {[] {
             std::string s;
             for (int i = 0; i < 100; ++i)
                 s += "表ソ";
             return s;
         }(),
         [] {
             // In code page 932 each of 表 and ソ takes two bytes. 100 pairs make 400 bytes, and 63
             // pairs plus 表 make 254 bytes, because a 255th byte would be the lead byte of ソ.
             std::string s;
             for (int i = 0; i < 63; ++i)
                 s += "表ソ";
             return s + "表";
         }()},
        {"x" +
             [] {
                 std::string s;
                 for (int i = 0; i < 150; ++i)
                     s += "表";
                 return s;
             }(),
         "x" +
             [] {
                 // 1 + 150 × 2 = 301 bytes in the input, and 1 + 127 × 2 = 255 bytes shown, so
                 // here the cut falls exactly on the buffer size.
                 std::string s;
                 for (int i = 0; i < 127; ++i)
                     s += "表";
                 return s;
             }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        SetItemName(1, 0, TRUE, c.name.c_str());
        Fire(NXLIST_CONNECTING, MAKELONG(1, 0));
        // m_strStatus holds the status without the brackets and padding that the caption adds.
        EXPECT_EQ(c.shown + " に接続しています．．．", m_dlg.m_strStatus.Str());
    }
}
