// B3: in one running integrated tool, opening a 100-record list against 100 File > New
// commands, each until the 100th child window exists.
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "Bench.h"
#include "framework/Frame.h"
#include "framework/MDIFrameWnd.h"
#include "framework/StdIds.h"
#include "integrated/ConnectionFile.h"
#include "integrated/NerixApp.h"

namespace {

// Dispatches every queued message without waiting, so work posted by opening or closing windows is
// finished before a time or a count is read.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Returns 0 while there is no main window.
size_t Children(CNerixApp& app) {
    auto* main = static_cast<CMDIFrameWnd*>(app.m_pMainWnd);
    return main ? main->GetChildFrames().size() : 0;
}

} // namespace

int main() {
    const int records = 100;
    CNerixApp app;
    app.InitApplicationName();
    app.m_lpCmdLine = "";
    app.m_nCmdShow = SW_SHOWNORMAL;
    if (!app.InitInstance()) {
        std::printf("nerix bench: the integrated tool did not start\n");
        return 1;
    }
    // Start-up messages are drained here so they do not fall into the first timed call.
    Pump();

    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    // The process id in the name keeps runs happening at the same time on separate files.
    std::string path = std::string(dir) + "nerix-bench-" + std::to_string(::GetCurrentProcessId()) + ".nxl";
    {
        CConnectionFile file;
        file.UseFile(path.c_str(), 0);
        for (int i = 0; i < records; ++i) {
            ConnectionRecord record;
            record.host = ("127.0.0." + std::to_string(i + 1)).c_str();
            record.password = "secret";
            record.transport = 1;
            file.WriteRecord(record, TRUE);
        }
        file.CloseFile();
    }

    size_t openedList = 0, openedNew = 0;
    // Each timed call first closes all documents, outside its timing, so both sides start with no
    // child windows.
    auto closeAll = [&] {
        app.CloseAllDocuments(FALSE);
        Pump();
    };
    HWND main = app.m_pMainWnd->m_hWnd;
    bench::Result r = bench::CompareSeconds(
        [&] {
            closeAll();
            double start = bench::Now();
            app.OpenDocumentFile(path.c_str());
            Pump();
            openedList = Children(app);
            return bench::Now() - start;
        },
        [&] {
            closeAll();
            double start = bench::Now();
            for (int i = 0; i < records; ++i)
                ::SendMessageW(main, WM_COMMAND, ID_FILE_NEW, 0);
            Pump();
            openedNew = Children(app);
            return bench::Now() - start;
        });
    bench::Report("B3", "open 100-record list / 100 x File > New", "100 children", r, "<= 1.0");
    // The child counts show whether each side really reached 100 windows.
    bench::Note(bench::Ms(r) + ", children " + std::to_string(openedList) + " and " + std::to_string(openedNew));
    closeAll();
    ::DeleteFileA(path.c_str());
    if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
        app.m_pMainWnd->DestroyWindow();
    Pump();
    return 0;
}
