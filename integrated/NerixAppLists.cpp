// CNerixApp: opening connection lists, the about box and the help entry point.
#include "integrated/NerixApp.h"

CDocument* CNerixApp::OpenConnectionList(const char*, BOOL) { return nullptr; }

void CNerixApp::OnAppAbout() {}

void CNerixApp::WinHelp(DWORD_PTR, UINT) {}
