// Splitting class-id controls off the dialog templates of a compiled resource script: the
// component's controls in forms and dialogs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestTemplates.h"
#include "component/NerixIds.h"
#include "framework/DialogTemplate.h"

namespace {

// Copies a dialog template out of this executable's resources. A missing id gives an empty vector,
// which the test rejects.
std::vector<uint8_t> LoadTemplate(int id) {
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5)); // RT_DIALOG
    if (!info)
        return {};
    HGLOBAL handle = LoadResource(nullptr, info);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(handle));
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(nullptr, info));
}

// Describes one template of the test resource script and the single class-id control it must hold.
// It carries that control's id, class-id text, position and size in dialog units and style, plus
// the ids of ordinary controls that must survive the split.
struct CResourceCase {
    const char* name;
    int templateId;
    uint32_t controlId;
    const char* classId;
    int16_t x, y, cx, cy;
    uint32_t style;
    std::vector<int> keptIds;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const CResourceCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogTemplateResource : public ::testing::TestWithParam<CResourceCase> {};

// Each template must yield exactly one removed control with the listed fields. The stripped copy
// must then create a dialog that lacks that control's id but has every kept id.
TEST_P(DialogTemplateResource, StrippedTemplateCreatesTheOrdinaryControlsOnly) {
    const CResourceCase& c = GetParam();
    std::vector<uint8_t> tmpl = LoadTemplate(c.templateId);
    ASSERT_FALSE(tmpl.empty());
    std::vector<uint8_t> stripped;
    std::vector<CDialogClassIdControl> removed;
    ASSERT_TRUE(SplitClassIdControls(tmpl.data(), tmpl.size(), &stripped, &removed));
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ(c.controlId, removed[0].id);
    EXPECT_EQ(c.classId, removed[0].classId);
    EXPECT_EQ(c.x, removed[0].x);
    EXPECT_EQ(c.y, removed[0].y);
    EXPECT_EQ(c.cx, removed[0].cx);
    EXPECT_EQ(c.cy, removed[0].cy);
    // WS_GROUP is masked off before comparing, so the check holds whether or not the template sets
    // it.
    EXPECT_EQ(c.style, removed[0].style & ~static_cast<uint32_t>(WS_GROUP));

    // The dialog manager accepts the copy (the original it refuses: the class does not exist).
    std::vector<uint32_t> aligned((stripped.size() + 3) / 4);
    std::memcpy(aligned.data(), stripped.data(), stripped.size());
    // A hidden popup window serves as the dialog's parent, and both are destroyed at the end.
    HWND parent =
        CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), parent,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(nullptr, dialog);
    // The class-id control's id must not name any child of the created dialog.
    EXPECT_EQ(nullptr, GetDlgItem(dialog, static_cast<int>(c.controlId)));
    for (int id : c.keptIds)
        EXPECT_NE(nullptr, GetDlgItem(dialog, id)) << id;
    DestroyWindow(dialog);
    DestroyWindow(parent);
}

// Covers three templates: a viewer form, a list dialog with a button and an edit field, and a
// plain template with the viewer lacking WS_VISIBLE beside an OK button. The name generator gives
// each instance its case name.
INSTANTIATE_TEST_SUITE_P(Script, DialogTemplateResource,
                         ::testing::Values(CResourceCase{"ViewerForm",
                                                         IDD_TEST_VIEWER_FORM,
                                                         IDC_TEST_VIEWER,
                                                         NERIX_CLSID_VIEWER_TEXT,
                                                         0,
                                                         0,
                                                         114,
                                                         100,
                                                         WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                                         {}},
                                           CResourceCase{"ListDialogEx",
                                                         IDD_TEST_LIST_DIALOG,
                                                         IDC_TEST_LIST,
                                                         NERIX_CLSID_LIST_TEXT,
                                                         0,
                                                         24,
                                                         417,
                                                         321,
                                                         WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                                         {IDC_TEST_BUTTON, IDC_TEST_EDIT}},
                                           CResourceCase{"MixedPlain",
                                                         IDD_TEST_MIXED_PLAIN,
                                                         IDC_TEST_VIEWER,
                                                         NERIX_CLSID_VIEWER_TEXT,
                                                         5,
                                                         6,
                                                         100,
                                                         80,
                                                         WS_CHILD | WS_TABSTOP,
                                                         {IDOK}}),
                         [](const ::testing::TestParamInfo<CResourceCase>& info) { return info.param.name; });

} // namespace
