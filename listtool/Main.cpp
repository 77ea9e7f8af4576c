// Entry point of NerixList.exe.
#include <windows.h>

#include "listtool/ListToolApp.h"

// Static application object, constructed before WinMain hands control to RunApplication.
static CListToolApp theApp;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return RunApplication(instance, showCommand);
}
