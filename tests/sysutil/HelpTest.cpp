// Help: WinHelp for a help file that is there, else the HTML help in the browser at the topic.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "sysutil/Help.h"

namespace {

// URLs handed to the open-URL hook, in call order; SetUp clears them for each test.
std::vector<std::string> s_urls;
std::vector<std::string> s_helpPaths;
// Value the WinHelp hook returns; setting it to FALSE makes WinHelp fail so ShowHelp has to fall
// back to the browser.
BOOL s_winHelpAnswer = TRUE;

BOOL RecordUrl(const char* url) {
    s_urls.push_back(url);
    return TRUE;
}

// Installed through SetWinHelpFunction: it records the full path ShowHelp resolved and returns
// s_winHelpAnswer without showing anything.
BOOL RecordWinHelp(HWND, const char* path, UINT, ULONG_PTR) {
    s_helpPaths.push_back(path);
    return s_winHelpAnswer;
}

class HtmlHelp : public ::testing::Test {
protected:
    void SetUp() override {
        s_urls.clear();
        s_helpPaths.clear();
        s_winHelpAnswer = TRUE;
        // Both hooks are swapped and the previous ones kept, so TearDown can restore them for
        // later tests.
        m_winHelp = SetWinHelpFunction(RecordWinHelp);
        m_openUrl = SetOpenUrlFunction(RecordUrl);
        ASSERT_TRUE(GetModuleDirectory(m_dir));
    }
    void TearDown() override {
        SetWinHelpFunction(m_winHelp);
        SetOpenUrlFunction(m_openUrl);
    }
    std::string Url(const char* tail) {
        CString folder = m_dir;
        folder.Replace('\\', '/');
        return std::string("file:///") + folder.Str() + tail;
    }
    WinHelpFunction m_winHelp = nullptr;
    OpenUrlFunction m_openUrl = nullptr;
    CString m_dir;
};

TEST_F(HtmlHelp, WithoutTheHelpFileTheTopicOpensInTheBrowser) {
    // HELP_CONTEXT 91 adds the fragment #topic-91, while HELP_FINDER opens the index page with no
    // fragment.
    EXPECT_TRUE(ShowHelp(nullptr, "NerixNoSuchHelp.hlp", HELP_CONTEXT, 91));
    EXPECT_TRUE(ShowHelp(nullptr, "NerixNoSuchHelp.hlp", HELP_FINDER, 0));
    EXPECT_TRUE(s_helpPaths.empty()); // WinHelp would only ask about the missing file
    EXPECT_EQ((std::vector<std::string>{Url("/help/index.html#topic-91"), Url("/help/index.html")}), s_urls);
}

TEST_F(HtmlHelp, AHelpFileWinHelpCannotShowAlsoEndsInTheBrowser) {
    const std::string file = std::string(m_dir.Str()) + "\\NerixHelpTest.hlp";
    // An empty file in the module folder is enough for ShowHelp to find one; the handle is closed
    // at once.
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_TRUE(ShowHelp(nullptr, "NerixHelpTest.hlp", HELP_CONTEXT, 4));
    EXPECT_TRUE(s_urls.empty());
    s_winHelpAnswer = FALSE;
    // A FALSE answer from WinHelp still makes ShowHelp return TRUE, because the topic then opens
    // in the browser.
    EXPECT_TRUE(ShowHelp(nullptr, "NerixHelpTest.hlp", HELP_CONTEXT, 4));
    DeleteFileA(file.c_str());
    EXPECT_EQ((std::vector<std::string>{file, file}), s_helpPaths);
    EXPECT_EQ((std::vector<std::string>{Url("/help/index.html#topic-4")}), s_urls);
}

TEST_F(HtmlHelp, TheAddressKeepsDoubleByteFoldersWholeAndEscapesBlanks) {
    // 表 and ソ end in the byte 0x5C, which is no separator inside them.
    EXPECT_EQ("file:///C:/Program%20Files/表ソ/help/index.html#topic-93",
              std::string(HtmlHelpUrl("C:\\Program Files\\表ソ", HELP_CONTEXT, 93).Str()));
    // # and % are escaped as %23 and %25 so that they are not read as a fragment mark or an
    // escape.
    EXPECT_EQ("file:///C:/a%23b%25/help/index.html", std::string(HtmlHelpUrl("C:\\a#b%", HELP_FINDER, 0).Str()));
}

} // namespace
