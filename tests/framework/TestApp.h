// A small multiple-document program on the framework, for the framework's own tests.
#pragma once
#include <set>
#include <string>

#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/MDIChildWnd.h"
#include "framework/MDIFrameWnd.h"
#include "framework/View.h"
#include "framework/StdIds.h"
#include "framework/WinApp.h"
#include "MessagePump.h"

constexpr UINT IDR_TESTFRAME = 200;
constexpr UINT IDR_TESTDOC = 201;
constexpr UINT ID_TEST_ROUTED = 40000;

// Which levels answer ID_TEST_ROUTED, and who ran it.
struct RoutingProbe {
    static std::set<std::string> handlers;
    static std::string ranBy;
    static BOOL Answer(const char* level, UINT id, int code) {
        if (id != ID_TEST_ROUTED || !handlers.count(level))
            return FALSE;
        if (code == CN_COMMAND)
            ranBy = level;
        return TRUE;
    }
};

class TestDoc : public CDocument {
public:
    // Opening fails for a file that does not exist.
    BOOL OnOpenDocument(const char* path) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI*) override { return RoutingProbe::Answer("doc", id, code); }
};

class TestView : public CView {
public:
    BOOL OnCommandTable(UINT id, int code, CCmdUI*) override { return RoutingProbe::Answer("view", id, code); }
};

class TestChild : public CMDIChildWnd {
public:
    BOOL OnCommandTable(UINT id, int code, CCmdUI*) override { return RoutingProbe::Answer("child", id, code); }
};

class TestMain : public CMDIFrameWnd {
public:
    BOOL OnCommandTable(UINT id, int code, CCmdUI*) override { return RoutingProbe::Answer("main", id, code); }
};

class TestApp : public CWinApp {
public:
    TestApp();
    ~TestApp() override;
    BOOL InitInstance() override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override {
        return RoutingProbe::Answer("app", id, code) || CWinApp::OnCommandTable(id, code, ui);
    }
    TestMain* Main() const { return static_cast<TestMain*>(m_pMainWnd); }
    // Titles of the child frames, in Z order.
    std::set<std::string> ChildTitles() const;
};
