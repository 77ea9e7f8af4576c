// Entry point of Nerix.exe.
#include <windows.h>

#include "integrated/NerixApp.h"

// Static storage: constructed before WinMain is entered, destroyed after it returns.
static CNerixApp theApp;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return RunApplication(instance, showCommand);
}
