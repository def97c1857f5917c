# The layer check on a small tree of its own: each case is a file holding one line, and the check
# must name exactly the files whose line runs against the layer order.
include(${CMAKE_CURRENT_LIST_DIR}/LayerIncludes.cmake)

# file | line | whether the check must name it
set(cases
    "routing/RouteListing.h|#include \"app/LogLines.h\"|named"
    "adapters/AdapterList.cpp|#include \"routing/ForwardTableRead.h\"|named"
    "app/KorvelDlg.cpp|  #  include \"ui/qt/KorvelDialog.h\"|named"
    "platform/IpHelper.h|#include \"platform/linux/RouteIdentity.h\"|named"
    "platform/memory/InMemoryIpHelper.cpp|#include \"platform/linux/LinuxIpHelper.h\"|named"
    "tools/Dump.cpp|#include \"app/KorvelDlg.h\"|named"
    "handler/Table.cpp|#include \"view/Window.h\"|named"
    "routing/ClassARoutes.h|#include \"adapters/AdapterList.h\"|fine"
    "handler/RouteHandlerTable.cpp|#include \"routing/RoutePrimitives.h\"|fine"
    "ui/qt/KorvelDialog.cpp|#include \"app/KorvelDlg.h\"|fine"
    "ui/qt/LogListView.cpp|#include \"ui/qt/LogListModel.h\"|fine"
    "platform/linux/LinuxIpHelper.cpp|#include \"platform/BufferProtocol.h\"|fine"
    "platform/linux/route/RouteDump.cpp|#include \"platform/linux/route/RouteMessage.h\"|fine"
    "platform/linux/link/AdapterQuery.cpp|#include \"platform/linux/netlink/NetlinkConnection.h\"|fine"
    "platform/posix/AddressText.cpp|#include \"platform/AddressText.h\"|fine"
    "app/Strings.cpp|#include \"Strings.h\"|fine"
    "app/NumberText.cpp|#include <QString>|fine"
    "adapters/LinkSpeedProbe.cpp|// #include \"app/KorvelDlg.h\"|fine")

set(root "${CMAKE_CURRENT_BINARY_DIR}/layer-rule-tree")
file(REMOVE_RECURSE "${root}")
set(expected "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 verdict)
  file(WRITE "${root}/${file}" "#pragma once\n${line}\n")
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

list(SORT expected)
list(SORT named)
if(NOT named STREQUAL expected)
  message(FATAL_ERROR "The layer check named\n  ${named}\nwhere it should name\n  ${expected}")
endif()
