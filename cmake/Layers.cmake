# The layers of src/ and what each may include: the one table that the include check
# (cmake/LayerCheck.cmake) reads, in every build and in the rule's own test
# (tests/layers/LayerRuleTest.cmake).
#
# A unit is a folder of src/ with everything under it, except the folders below it that are units
# of their own: platform/ is the interface, platform/linux one of its implementations. A unit may
# include its own headers and those of the units its line names, nothing else. Code that runs on
# every operating system (adapters, routing, handler, app, the Qt view) names no platform/<os>;
# only a program, or a view that exists for one system alone, sees that system's platform.
#
# A new program or platform slots in as one line here and one korvel_layer() call for its target.
#
#   unit               | the units it may see besides itself
set(KORVEL_LAYER_TABLE
    "platform          |"
    "platform/posix    | platform"
    "platform/memory   | platform"
    "platform/linux    | platform"
    "platform/windows  | platform"
    "adapters          | platform"
    "routing           | adapters platform"
    "handler           | routing adapters platform"
    "app               | handler routing adapters platform"
    "ui/qt             | app handler routing adapters platform"
    "ui/win32          | app handler routing adapters platform platform/windows"
    "programs/linux    | ui/qt app handler routing adapters platform platform/linux"
    "programs/windows  | ui/win32 app handler routing adapters platform platform/windows")

# Files of one unit that sit in another unit's folder, as "path=unit" (none now: each program has
# its folder).
set(KORVEL_LAYER_FILES)

set(KORVEL_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/../src)
cmake_path(NORMAL_PATH KORVEL_SOURCE_ROOT)
string(REGEX REPLACE "/$" "" KORVEL_SOURCE_ROOT "${KORVEL_SOURCE_ROOT}")

# Every unit of the table, in its order.
function(korvel_layer_units out)
  set(units "")
  foreach(line IN LISTS KORVEL_LAYER_TABLE)
    string(REGEX REPLACE "[ ]*\\|.*" "" unit "${line}")
    list(APPEND units "${unit}")
  endforeach()
  set(${out} "${units}" PARENT_SCOPE)
endfunction()

# What unit may see besides itself; unknown units see nothing and set found to FALSE.
function(korvel_layer_sees unit out found)
  foreach(line IN LISTS KORVEL_LAYER_TABLE)
    string(REGEX REPLACE "[ ]*\\|.*" "" name "${line}")
    if(name STREQUAL unit)
      string(REGEX REPLACE "^[^|]*\\|[ ]*" "" sees "${line}")
      string(STRIP "${sees}" sees)
      string(REGEX REPLACE "[ ]+" ";" sees "${sees}")
      set(${out} "${sees}" PARENT_SCOPE)
      set(${found} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
  set(${found} FALSE PARENT_SCOPE)
endfunction()

# The unit a path relative to src/ belongs to: the deepest unit folder that holds it, or a file
# line of KORVEL_LAYER_FILES; "" when no unit holds it.
function(korvel_layer_unit_of path out)
  foreach(entry IN LISTS KORVEL_LAYER_FILES)
    string(REGEX REPLACE "=.*" "" file "${entry}")
    if(file STREQUAL path)
      string(REGEX REPLACE "^[^=]*=" "" unit "${entry}")
      set(${out} "${unit}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  korvel_layer_units(units)
  set(best "")
  foreach(unit IN LISTS units)
    string(LENGTH "${unit}" length)
    string(LENGTH "${best}" bestLength)
    if(path MATCHES "^${unit}/" AND length GREATER bestLength)
      set(best "${unit}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Gives target src/ as its include path. The units name what it uses from src/; each must be a
# unit of the table. The include check (cmake/LayerCheck.cmake, target korvel_layer_check) runs
# before the target compiles, so a forbidden include fails the build with the file and the rule
# named before any compiler sees it.
function(korvel_layer_include_units target)
  foreach(unit IN LISTS ARGN)
    korvel_layer_sees("${unit}" ignored known)
    if(NOT known)
      message(FATAL_ERROR "${target}: ${unit} is no unit of the layer table (cmake/Layers.cmake)")
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${KORVEL_SOURCE_ROOT})
  if(TARGET korvel_layer_check)
    add_dependencies(${target} korvel_layer_check)
  endif()
endfunction()

# Puts target in unit: it sees its own unit and what the table lets that unit see.
function(korvel_layer target unit)
  korvel_layer_sees("${unit}" sees known)
  if(NOT known)
    message(FATAL_ERROR "${target}: ${unit} is no unit of the layer table (cmake/Layers.cmake)")
  endif()
  korvel_layer_include_units(${target} ${unit} ${sees})
endfunction()
