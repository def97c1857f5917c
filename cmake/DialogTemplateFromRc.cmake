cmake_minimum_required(VERSION 3.25)
# cmake -DRC=<korvel.rc> -DDIALOG=<IDD_...> -DFUNCTION=<name> -DOUTPUT=<file.cpp> -P
#   DialogTemplateFromRc.cmake
# Writes the Qt view's template of one dialog (ui/qt/DialogTemplate.h) from its DIALOGEX in the
# resource script, so that both views lay out the dialog from the one place: caption, size and each
# control's kind, id, text and rectangle, in template (tab) order. Fails, naming the line, on any
# statement it cannot map, rather than leave a control out.

# A drop-down combo's rectangle in a resource script is as tall as its open list; the closed field
# the Qt view places is one edit row high, as the edits beside it are.
set(kDropDownFieldHeight 14)

function(fail text)
  message(FATAL_ERROR "${RC}: dialog ${DIALOG}: ${text}")
endfunction()

file(READ "${RC}" script)
string(REPLACE ";" "\\;" script "${script}")
string(REPLACE "\r" "" script "${script}")
string(REPLACE "\n" ";" lines "${script}")

# The dialog's header lines and the statements between its BEGIN and END, each a continued line
# joined to the one it continues.
set(state outside)
set(header "")
set(statements "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(state STREQUAL "outside")
    if(line MATCHES "^${DIALOG}[ \t]+DIALOGEX[ \t]+(.*)$")
      set(state header)
      list(APPEND header "SIZE ${CMAKE_MATCH_1}")
    endif()
  elseif(state STREQUAL "header")
    if(line STREQUAL "BEGIN")
      set(state body)
    else()
      list(APPEND header "${line}")
    endif()
  elseif(state STREQUAL "body")
    if(line STREQUAL "END")
      set(state done)
      break()
    elseif(line STREQUAL "" OR line MATCHES "^//")
      continue()
    elseif(line MATCHES "^[A-Z]+[ \t]" AND NOT statements STREQUAL "" AND NOT last MATCHES "[|,]$")
      list(APPEND statements "${line}")
    elseif(statements STREQUAL "")
      list(APPEND statements "${line}")
    else()
      list(POP_BACK statements previous)
      list(APPEND statements "${previous} ${line}")
    endif()
    set(last "${line}")
  endif()
endforeach()
if(NOT state STREQUAL "done")
  fail("no DIALOGEX with a BEGIN and an END")
endif()

set(caption "")
foreach(line IN LISTS header)
  if(line MATCHES "^SIZE [0-9]+[ \t]*,[ \t]*[0-9]+[ \t]*,[ \t]*([0-9]+)[ \t]*,[ \t]*([0-9]+)$")
    set(width ${CMAKE_MATCH_1})
    set(height ${CMAKE_MATCH_2})
  elseif(line MATCHES "^CAPTION[ \t]+\"(.*)\"$")
    set(caption "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT DEFINED width OR caption STREQUAL "")
  fail("no size or no caption")
endif()

# The kind of control a statement makes, by its keyword and, where it matters, its styles.
function(control_kind keyword styles out)
  if(keyword STREQUAL "DEFPUSHBUTTON")
    set(kind kDefaultPushButton)
  elseif(keyword STREQUAL "PUSHBUTTON")
    set(kind kPushButton)
  elseif(keyword STREQUAL "LISTBOX")
    set(kind kListBox)
  elseif(keyword STREQUAL "COMBOBOX" AND styles MATCHES "CBS_DROPDOWN([^A-Z]|$)")
    set(kind kDropDownCombo)
  elseif(keyword STREQUAL "RTEXT")
    set(kind kRightLabel)
  elseif(keyword STREQUAL "LTEXT")
    set(kind kLeftLabel)
  elseif(keyword STREQUAL "EDITTEXT" AND styles MATCHES "ES_READONLY")
    set(kind kReadOnlyEdit)
  elseif(keyword STREQUAL "EDITTEXT")
    set(kind kEdit)
  elseif(keyword STREQUAL "GROUPBOX")
    set(kind kGroupBox)
  elseif(keyword STREQUAL "ICON")
    set(kind kIcon)
  else()
    set(kind "")
  endif()
  set(${out} "${kind}" PARENT_SCOPE)
endfunction()

# The C++ expression of a control id: the dialog's own ids are macros of app/ControlIds.h.
function(control_id name out)
  if(name STREQUAL "IDC_STATIC")
    set(${out} "kNoControlId" PARENT_SCOPE)
  elseif(name STREQUAL "IDOK")
    set(${out} "kIdOk" PARENT_SCOPE)
  elseif(name STREQUAL "IDCANCEL")
    set(${out} "kIdCancel" PARENT_SCOPE)
  elseif(name MATCHES "^IDC_[A-Z0-9_]+$")
    set(${out} "${name}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(number "[ \t]*(-?[0-9]+)[ \t]*")
set(rows "")
foreach(statement IN LISTS statements)
  # KEYWORD ["text" | icon name,] id, x, y, width, height [, styles]
  if(NOT statement MATCHES "^([A-Z]+)[ \t]+(.*)$")
    fail("cannot read '${statement}'")
  endif()
  set(keyword "${CMAKE_MATCH_1}")
  set(rest "${CMAKE_MATCH_2}")
  set(text "")
  if(rest MATCHES "^\"((\"\"|[^\"])*)\"[ \t]*,[ \t]*(.*)$")
    set(text "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_3}")
    string(REPLACE "\"\"" "\\\"" text "${text}")
  elseif(keyword STREQUAL "ICON" AND rest MATCHES "^[A-Za-z_0-9]+[ \t]*,[ \t]*(.*)$")
    set(rest "${CMAKE_MATCH_1}")
  endif()
  if(NOT rest MATCHES "^([A-Za-z_0-9]+)[ \t]*,${number},${number},${number},${number}(,(.*))?$")
    fail("cannot read the id and rectangle of '${statement}'")
  endif()
  set(idName "${CMAKE_MATCH_1}")
  set(x ${CMAKE_MATCH_2})
  set(y ${CMAKE_MATCH_3})
  set(w ${CMAKE_MATCH_4})
  set(h ${CMAKE_MATCH_5})
  set(styles "${CMAKE_MATCH_7}")
  control_kind("${keyword}" "${styles}" kind)
  control_id("${idName}" id)
  if(kind STREQUAL "" OR id STREQUAL "")
    fail("the Qt view has no control for '${statement}'")
  endif()
  if(kind STREQUAL "kDropDownCombo")
    set(h ${kDropDownFieldHeight})
  endif()
  list(APPEND rows "    {${id}, ControlKind::${kind}, \"${text}\", {${x}, ${y}, ${w}, ${h}}},")
endforeach()
list(JOIN rows "\n" rowText)

get_filename_component(rcName "${RC}" NAME)
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [=[
// Generated from @rcName@ (dialog @DIALOG@) by cmake/DialogTemplateFromRc.cmake at build
// time: change the dialog in the resource script, not here.
#include "app/ControlIds.h"
#include "ui/qt/DialogTemplate.h"

namespace korvel {

namespace {

constexpr ControlTemplate kControls[] = {
@rowText@
};

constexpr DialogTemplate kDialog = {"@caption@", @width@, @height@, kControls};

}  // namespace

const DialogTemplate& @FUNCTION@() {
  return kDialog;
}

}  // namespace korvel
]=])
