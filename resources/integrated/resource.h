// Resource identifiers of Nerix.exe.
#pragma once
#include "framework/StdIds.h"

#define IDD_ABOUTBOX 100
#define IDD_NERIX_FORM 101
#define IDS_SOCKETS_INIT_FAILED 104
#define IDR_MAINFRAME 128
#define IDR_PALLITTYPE 129

#define IDC_VIEWER 1000
#define IDC_MODULE_VERSION 1002

// Connection commands of the active view.
#define ID_PALLIT_SAVE 32771
#define ID_PALLIT_CONNECT_NOPROMPT 32772
#define ID_PALLIT_DISCONNECT 32773
#define ID_PALLIT_CONNECT 32774
#define ID_PALLIT_INFORMATION 32775
#define ID_REMOTE_POWER_ON 32900
