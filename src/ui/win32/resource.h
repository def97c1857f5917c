// Resource ids of the program. Shared by the resource script (so: preprocessor only) and the
// view; the control ids come from app/ControlIds.h, their one definition.
#pragma once

#include "app/ControlIds.h"

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_KORVEL_DIALOG 102
#define IDP_SOCKETS_INIT_FAILED 103
#define IDR_MAINFRAME 128
