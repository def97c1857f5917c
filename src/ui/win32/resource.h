// Resource ids of the program. Shared by the resource script (so: preprocessor only) and the
// view; the control ids are those of app/ControlIds.h.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_KORVEL_DIALOG 102
#define IDP_SOCKETS_INIT_FAILED 103
#define IDR_MAINFRAME 128

#define IDC_LOGVIEW 1000
#define IDC_SRCIP 1001
#define IDC_GATE 1002
#define IDC_CAI 1003
#define IDC_ROUTE_ADD 1004
#define IDC_ROUTE_REMOVE 1005
#define IDC_ROUTE_LIST 1006
#define IDC_METRIC 1007
#define IDC_LOG_CLEAR 1008
#define IDC_HANDLER_ADD 1009
#define IDC_HANDLER_REMOVE 1010
#define IDC_HANDLER_LIST 1011
