// Resource identifiers of Nerix.ocx (included by Nerix.rc: defines only).
#pragma once
#define IDD_NERIX_POWERON 200
#define IDC_NERIX_HOST 1001
#define IDC_NERIX_MAC 1002
