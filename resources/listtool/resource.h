// Resource identifiers of NerixList.exe.
#pragma once
#include "framework/StdIds.h"

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_LISTTOOL_DIALOG 102
#define IDS_SOCKETS_INIT_FAILED 103
#define IDI_ABOUT 128
#define IDR_TOOLBAR 128
#define IDR_MAINFRAME 129
#define IDD_FLOATING_TOOLBAR 135

#define IDC_MODULE_VERSION 1002
#define IDC_LIST 1008

// System-menu commands of the main dialog.
#define IDM_ABOUTBOX 0x0010
#define IDM_FULLSCREEN 0x3000

// Toolbar commands (the framework's open, about and context-help identifiers besides).
#define ID_ITEM_SAVE 32771
#define ID_ITEM_CONNECT 32772
#define ID_ITEM_DISCONNECT 32773
#define ID_ITEM_INFORMATION 32775
#define ID_DISCONNECT_ALL 32777
#define ID_FULL_SCREEN 32778
#define ID_AUTO_SCROLL 32779
#define ID_SAVE_ALL 32780
#define ID_ITEM_DELETE 32781
#define ID_DELETE_ALL 32782
#define ID_CONNECT_ALL 32783
#define ID_REMOTE_CONTROL 32784
#define ID_REMOTE_POWER_ON 32900
