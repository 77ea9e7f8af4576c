// Resource identifiers of the component tests' templates.
#pragma once
#define IDD_TEST_VIEWER_FORM 101
#define IDD_TEST_LIST_DIALOG 102
#define IDD_TEST_MIXED_PLAIN 103
#define IDC_TEST_VIEWER 1000
#define IDC_TEST_LIST 1008
#define IDC_TEST_BUTTON 1010
#define IDC_TEST_EDIT 1011
