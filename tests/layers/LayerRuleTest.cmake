# The layer check on a small tree of its own: each case is a file holding one line, and the check
# must name exactly the files whose line the layer table (cmake/Layers.cmake) forbids.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/LayerCheck.cmake)

# file | line | whether the check must name it
set(cases
    # Upward, sideways and out of the table.
    "routing/RouteListing.h|#include \"app/LogLines.h\"|named"
    "routing/ClassARoutes.cpp|#include <app/KorvelDlg.h>|named"
    "adapters/AdapterList.cpp|#include \"routing/ForwardTableRead.h\"|named"
    "app/KorvelDlg.cpp|  #  include \"ui/qt/KorvelDialog.h\"|named"
    "ui/qt/AboutBox.cpp|#include \"ui/win32/Win32DialogView.h\"|named"
    "ui/qt/WindowMenu.cpp|#include \"programs/linux/Guardian.h\"|named"
    "tools/Dump.cpp|#include \"app/KorvelDlg.h\"|named"
    "handler/Table.cpp|#include \"view/Window.h\"|named"
    # Code for every system reaching into one system's platform, by any spelling.
    "app/KorvelApp.cpp|#include \"platform/linux/LinuxIpHelper.h\"|named"
    "app/KorvelDlg.h|#include <platform/linux/route/RouteDump.h>|named"
    "routing/RoutePrimitives.cpp|#include \"../platform/linux/LinuxError.h\"|named"
    "adapters/LinkSpeedProbe.cpp|#include \"../platform/./windows/WideText.h\"|named"
    "platform/IpHelper.h|#include \"platform/linux/RouteIdentity.h\"|named"
    "platform/IpHelper.cpp|#include \"linux/LinuxIpHelper.h\"|named"
    "platform/linux/LinuxIpHelper.h|#pragma once|fine"
    "ui/qt/KorvelDialog.h|#include \"platform/linux/LinuxIpHelper.h\"|named"
    "ui/win32/LogListBox.cpp|#include \"platform/linux/netlink/NetlinkSocket.h\"|named"
    "ui/win32/AboutBox.cpp|#include \"../../platform/linux/LinuxIpHelper.h\"|named"
    # One system's platform reaching into another's, or into the layers above.
    "platform/memory/InMemoryIpHelper.cpp|#include \"platform/linux/LinuxIpHelper.h\"|named"
    "platform/windows/WindowsIpHelper.cpp|#include <platform/linux/LinuxError.h>|named"
    "platform/linux/route/RouteDump.cpp|#include \"routing/RouteListing.h\"|named"
    "app/Escape.cpp|#include \"../../etc/passwd\"|named"
    # Downward, within a unit, the programs, and what is not ours.
    "routing/ClassARoutes.h|#include \"adapters/AdapterList.h\"|fine"
    "handler/RouteHandlerTable.cpp|#include <routing/RoutePrimitives.h>|fine"
    "ui/qt/KorvelDialog.cpp|#include \"app/KorvelDlg.h\"|fine"
    "ui/qt/LogListView.cpp|#include \"ui/qt/LogListModel.h\"|fine"
    "ui/win32/Win32DialogView.cpp|#include \"platform/windows/WideText.h\"|fine"
    "programs/linux/main.cpp|#include \"platform/linux/LinuxIpHelper.h\"|fine"
    "programs/linux/Guardian.h|#include \"ui/qt/QtDialogHost.h\"|fine"
    "programs/windows/main.cpp|#include <platform/windows/WindowsIpHelper.h>|fine"
    "ui/qt/main.cpp|#include \"platform/linux/image/LinuxProgramImage.h\"|fine"
    "platform/linux/LinuxIpHelper.cpp|#include \"platform/BufferProtocol.h\"|fine"
    "platform/linux/route/RouteMessage.h|#include \"platform/linux/netlink/NetlinkPolicy.h\"|fine"
    "platform/linux/link/AdapterQuery.cpp|#include \"../route/RouteMessage.h\"|fine"
    "platform/posix/AddressText.cpp|#include \"platform/AddressText.h\"|fine"
    "app/Strings.cpp|#include \"Strings.h\"|fine"
    "app/NumberText.cpp|#include <QString>|fine"
    "platform/linux/NetAdminCapability.cpp|#include <linux/capability.h>|fine"
    "adapters/LinkSpeedProbe.h|// #include \"app/KorvelDlg.h\"|fine")

set(root "${CMAKE_CURRENT_BINARY_DIR}/layer-rule-tree")
file(REMOVE_RECURSE "${root}")
set(expected "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 verdict)
  file(WRITE "${root}/${file}" "${line}\n")
  if(verdict STREQUAL "named")
    list(APPEND expected "${file}")
  endif()
endforeach()

korvel_layer_violations("${root}" violations)
set(named "")
foreach(violation IN LISTS violations)
  string(REGEX REPLACE ":.*" "" file "${violation}")
  list(APPEND named "${file}")
endforeach()
file(REMOVE_RECURSE "${root}")

list(REMOVE_DUPLICATES named)
list(SORT expected)
list(SORT named)
if(NOT named STREQUAL expected)
  message(FATAL_ERROR "The layer check named\n  ${named}\nwhere it should name\n  ${expected}")
endif()
