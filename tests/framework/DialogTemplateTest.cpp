// Splitting class-id controls off dialog templates written here byte by byte, in every layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "component/NerixIds.h"
#include "framework/DialogTemplate.h"

namespace {

// Writes template bytes in resource layout.
class CWriter {
public:
    // Values are copied in host byte order, which on Windows is the little-endian layout of
    // resources.
    std::vector<uint8_t> bytes;

    void Word(uint16_t v) { Raw(&v, 2); }
    void Dword(uint32_t v) { Raw(&v, 4); }
    void Short(int16_t v) { Raw(&v, 2); }
    // Writes UTF-16 code units followed by a terminating zero word.
    void Text(const char16_t* s) {
        for (; *s; ++s)
            Word(static_cast<uint16_t>(*s));
        Word(0);
    }
    // The ordinal form is the word 0xFFFF followed by the value.
    void Ordinal(uint16_t v) {
        Word(0xFFFF);
        Word(v);
    }
    void Align() {
        // Pads with zeros to a multiple of 4 bytes, the DWORD boundary on which each item must
        // start.
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

struct CItemSpec {
    uint32_t id;
    const char16_t* className; // null: ordinal 0x0080 (button)
    const char16_t* title;     // null: ordinal 7 (a resource title)
    uint32_t style, exStyle;
    int16_t x, y, cx, cy;
    std::vector<uint8_t> creationData;
};

// extended selects DLGTEMPLATEEX layout, font adds DS_SETFONT with font fields, stringMenu names
// the menu by string instead of ordinal 120.
struct CTemplateCase {
    const char* name;
    bool extended;
    bool font;
    bool stringMenu;
};

// ctest lists the cases by name.
void PrintTo(const CTemplateCase& c, std::ostream* os) {
    *os << c.name;
}

// DS_SETFONT; when set in the style, the font fields follow the title.
const uint32_t kDsSetFont = 0x40;

// Writes one template; the offsets of each item's start and end go to *bounds.
std::vector<uint8_t> BuildTemplate(const CTemplateCase& c, const std::vector<CItemSpec>& items,
                                   std::vector<std::pair<size_t, size_t>>* bounds) {
    CWriter w;
    uint32_t style = WS_POPUP | WS_CAPTION | (c.font ? kDsSetFont : 0);
    if (c.extended) {
        // DLGTEMPLATEEX begins with version 1 and signature 0xFFFF, then help id, exStyle and
        // style; a plain template has style before exStyle.
        w.Word(1);
        w.Word(0xFFFF);
        w.Dword(0); // help id
        w.Dword(WS_EX_APPWINDOW);
        w.Dword(style);
    } else {
        w.Dword(style);
        w.Dword(WS_EX_APPWINDOW);
    }
    // The item count sits at offset 8 in a plain header (style, exStyle) and at 16 in an extended
    // one (2+2+4+4+4 bytes).
    w.Word(static_cast<uint16_t>(items.size()));
    // Dialog position and size in dialog units: x, y, cx, cy.
    w.Short(1);
    w.Short(2);
    w.Short(200);
    w.Short(150);
    if (c.stringMenu)
        w.Text(u"MENU");
    else
        w.Ordinal(120);
    w.Word(0); // default window class
    w.Text(u"タイトル");
    if (c.font) {
        // Point size; extended templates add the weight and the italic and charset bytes before
        // the face name.
        w.Word(9);
        if (c.extended) {
            w.Word(400);
            w.Raw("\0\x80", 2);
        }
        w.Text(u"ＭＳ Ｐゴシック");
    }
    for (const CItemSpec& item : items) {
        // Padding comes before each item, never after the last, so the block ends exactly at the
        // last item's end.
        w.Align();
        // begin is taken after padding, so each bound covers only the item's own bytes.
        size_t begin = w.bytes.size();
        if (c.extended) {
            // Extended items start with a help id and put exStyle before style; their id is a
            // DWORD, a plain item's a WORD.
            w.Dword(0);
            w.Dword(item.exStyle);
            w.Dword(item.style);
        } else {
            w.Dword(item.style);
            w.Dword(item.exStyle);
        }
        w.Short(item.x);
        w.Short(item.y);
        w.Short(item.cx);
        w.Short(item.cy);
        if (c.extended)
            w.Dword(item.id);
        else
            w.Word(static_cast<uint16_t>(item.id));
        if (item.className)
            w.Text(item.className);
        else
            w.Ordinal(0x0080);
        if (item.title)
            w.Text(item.title);
        else
            w.Ordinal(7);
        // A size word then the creation bytes; items carrying data check that the splitter skips
        // over it correctly.
        w.Word(static_cast<uint16_t>(item.creationData.size()));
        w.Raw(item.creationData.data(), item.creationData.size());
        bounds->emplace_back(begin, w.bytes.size());
    }
    return w.bytes;
}

// Items 1000, 1008 and 1012 have class text starting with '{' and must be split off; the button,
// EDIT and STATIC must stay. Item 1008's negative x checks signed coordinates.
const std::vector<CItemSpec> kItems = {
    {1, nullptr, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 10, 20, 30, 14, {}},
    {1000, u"" NERIX_CLSID_VIEWER_TEXT, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, 0, 0, 114, 100, {}},
    {1011, u"EDIT", nullptr, WS_CHILD | ES_AUTOHSCROLL, 0, 60, 4, 80, 14, {1, 2, 3}},
    {1008, u"{FC8F4337-C6DA-4B61-AC5B-D66F49A69830}", u"x", WS_CHILD, 0, -3, 24, 417, 321, {9, 8, 7, 6, 5, 4}},
    {1012, u"{not-a-number", u"", WS_CHILD, 0, 1, 1, 1, 1, {}}, // any class text starting with '{'
    {1013, u"STATIC", u"表示", WS_CHILD | SS_LEFT, 0, 5, 5, 40, 8, {}},
};

class DialogTemplateSplit : public ::testing::TestWithParam<CTemplateCase> {};

TEST_P(DialogTemplateSplit, RemovesClassIdControlsAndKeepsTheRestByteForByte) {
    std::vector<std::pair<size_t, size_t>> bounds;
    std::vector<uint8_t> tmpl = BuildTemplate(GetParam(), kItems, &bounds);
    std::vector<uint8_t> stripped;
    std::vector<CDialogClassIdControl> removed;
    ASSERT_TRUE(SplitClassIdControls(tmpl.data(), tmpl.size(), &stripped, &removed));
    EXPECT_EQ(GetParam().extended, IsExtendedDialogTemplate(tmpl.data(), tmpl.size()));

    // Removed controls come back in template order.
    ASSERT_EQ(3u, removed.size());
    EXPECT_EQ(1000u, removed[0].id);
    EXPECT_EQ(NERIX_CLSID_VIEWER_TEXT, removed[0].classId);
    EXPECT_EQ(static_cast<uint32_t>(WS_CHILD | WS_VISIBLE | WS_TABSTOP), removed[0].style);
    EXPECT_EQ(static_cast<uint32_t>(WS_EX_CLIENTEDGE), removed[0].exStyle);
    EXPECT_EQ(0, removed[0].x);
    EXPECT_EQ(114, removed[0].cx);
    EXPECT_EQ(100, removed[0].cy);
    EXPECT_EQ(1008u, removed[1].id);
    EXPECT_EQ(NERIX_CLSID_LIST_TEXT, removed[1].classId);
    EXPECT_EQ(-3, removed[1].x);
    EXPECT_EQ(24, removed[1].y);
    EXPECT_EQ(417, removed[1].cx);
    EXPECT_EQ(321, removed[1].cy);
    EXPECT_EQ(1012u, removed[2].id);

    // Header unchanged but for the count; kept items copied whole, each DWORD aligned.
    size_t countOffset = GetParam().extended ? 16 : 8;
    uint16_t count = 0;
    std::memcpy(&count, stripped.data() + countOffset, 2);
    EXPECT_EQ(3, count);
    // Expected output starts as the original header up to the first item, with the count's low
    // byte set to 3.
    std::vector<uint8_t> expected(tmpl.begin(), tmpl.begin() + static_cast<long>(bounds[0].first));
    expected[countOffset] = 3;
    // Kept items 0, 2 and 5 are appended, each after padding to the next multiple of 4: (45+3)&~3
    // gives 48, and 48 stays 48.
    for (size_t i : {0u, 2u, 5u}) {
        expected.resize((expected.size() + 3) & ~size_t(3), 0);
        expected.insert(expected.end(), tmpl.begin() + static_cast<long>(bounds[i].first),
                        tmpl.begin() + static_cast<long>(bounds[i].second));
    }
    EXPECT_EQ(expected, stripped);

    // The stripped copy parses again, with nothing left to remove.
    std::vector<uint8_t> again;
    std::vector<CDialogClassIdControl> none;
    ASSERT_TRUE(SplitClassIdControls(stripped.data(), stripped.size(), &again, &none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(stripped, again);
}

TEST_P(DialogTemplateSplit, RejectsEveryTruncationWithoutTouchingTheOutputs) {
    std::vector<std::pair<size_t, size_t>> bounds;
    std::vector<uint8_t> tmpl = BuildTemplate(GetParam(), kItems, &bounds);
    // Cuts inside the last item's data fail; cutting only its trailing padding cannot happen
    // (the last item ends the block), so every shorter length must be refused.
    for (size_t length = 0; length < bounds.back().second; ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> cut(tmpl.begin(), tmpl.begin() + static_cast<long>(length));
        // Outputs start with the sentinels 0xAB and id 77, so a failure must leave them exactly as
        // given.
        std::vector<uint8_t> stripped = {0xAB};
        std::vector<CDialogClassIdControl> removed(1);
        removed[0].id = 77;
        EXPECT_FALSE(SplitClassIdControls(cut.data(), cut.size(), &stripped, &removed));
        EXPECT_EQ(std::vector<uint8_t>{0xAB}, stripped);
        ASSERT_EQ(1u, removed.size());
        EXPECT_EQ(77u, removed[0].id);
    }
}

// The four layouts cover plain and extended headers, with and without font, and string and ordinal
// menus; each name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Layouts, DialogTemplateSplit,
                         ::testing::Values(CTemplateCase{"Plain", false, false, false},
                                           CTemplateCase{"PlainFontStringMenu", false, true, true},
                                           CTemplateCase{"Extended", true, false, true},
                                           CTemplateCase{"ExtendedFont", true, true, false}),
                         [](const ::testing::TestParamInfo<CTemplateCase>& info) { return info.param.name; });

TEST(DialogTemplate, WithoutClassIdControlsTheCopyEqualsTheTemplate) {
    std::vector<std::pair<size_t, size_t>> bounds;
    std::vector<CItemSpec> items = {kItems[0], kItems[2]};
    // Only the button and EDIT, in an extended template with font, so nothing is split off.
    std::vector<uint8_t> tmpl = BuildTemplate({"x", true, true, false}, items, &bounds);
    std::vector<uint8_t> stripped;
    std::vector<CDialogClassIdControl> removed;
    ASSERT_TRUE(SplitClassIdControls(tmpl.data(), tmpl.size(), &stripped, &removed));
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(tmpl, stripped);
    // A null template with a non-zero size is refused.
    EXPECT_FALSE(SplitClassIdControls(nullptr, 10, &stripped, &removed));
}

} // namespace
