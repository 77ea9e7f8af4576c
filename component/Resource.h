// Resource identifiers of Nerix.ocx (included by Nerix.rc: defines only).
#pragma once
#define IDD_NERIX_POWERON 200
#define IDD_NERIX_PASSWORD 201
#define IDD_NERIX_CONNECT 202
#define IDD_NERIX_INFORMATION 203
#define IDC_NERIX_HOST 1001
#define IDC_NERIX_MAC 1002
#define IDC_NERIX_BROADCAST 1003
#define IDC_NERIX_PORT 1004
#define IDC_NERIX_PASSWORD 1005
#define IDC_NERIX_PROMPT 1006
#define IDC_NERIX_DETAILS 1007
