# Part of the install's preflight (cmake/InstallPreflight.cmake): refuses a prefix under which
# another user than root could swap the route helper.
#
# pkexec runs korvel-route-helper as root because the polkit action names its path, and that
# trust holds only while root alone can replace the helper or any folder on the way to it. So
# every folder that exists from the helper's folder up to / must be owned by root and be writable
# by neither its group nor others, the sticky bit notwithstanding: the rule of OpenSSH's
# StrictModes for the path to a user's keys. In a sticky folder such as /tmp another user cannot
# rename root's folder, but can make the missing folder first (between this check and the copy,
# or before a later install) and own whatever is installed below it. Both the path as written and
# the path its symbolic links lead to are checked. Folders that do not exist yet are made by the
# install itself, as root and with mode 0755 (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS).
#
# The check is on this machine's folders, also for an install into a staging root (DESTDIR, and
# so CPack): the action names the path without the staging root.

# The reason FOLDER must not hold the helper's path, or nothing when it may.
function(korvel_untrusted_folder folder out)
  set(${out} "" PARENT_SCOPE)
  execute_process(COMMAND stat -L -c "%u %U %a" "${folder}"
                  OUTPUT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(${out} "${folder} cannot be examined" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE " " ";" status "${status}")
  list(GET status 0 uid)
  list(GET status 1 owner)
  list(GET status 2 mode)
  if(NOT uid EQUAL 0)
    set(${out} "${folder} belongs to ${owner}, not to root" PARENT_SCOPE)
  elseif(mode MATCHES "[2367]$")
    set(${out} "${folder} can be written by every user (mode ${mode})" PARENT_SCOPE)
  elseif(mode MATCHES "[2367][0-7]$")
    set(${out} "${folder} can be written by its group (mode ${mode})" PARENT_SCOPE)
  endif()
endfunction()

# The first untrusted folder from FOLDER (as it is, and as its links lead) up to /.
function(korvel_untrusted_chain folder out)
  set(${out} "" PARENT_SCOPE)
  while(NOT EXISTS "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  file(REAL_PATH "${folder}" resolved)
  foreach(start IN ITEMS "${folder}" "${resolved}")
    set(current "${start}")
    set(more ON)
    while(more)
      korvel_untrusted_folder("${current}" reason)
      if(reason)
        set(${out} "${reason}" PARENT_SCOPE)
        return()
      endif()
      get_filename_component(parent "${current}" DIRECTORY)
      if(parent STREQUAL current OR parent STREQUAL "")
        set(more OFF)
      endif()
      set(current "${parent}")
    endwhile()
  endforeach()
endfunction()

function(korvel_refuse_untrusted_helper_path helper_folder)
  korvel_untrusted_chain("${helper_folder}" reason)
  if(reason)
    korvel_refuse_install(
      "${reason}. pkexec runs the route helper as root from ${helper_folder}, so every folder "
      "from there up to / must belong to root and be writable by root alone (sticky or not), or "
      "another user could swap the helper for a program of their own. Choose a prefix whose "
      "folders are root's alone, such as the default /usr/local or /opt/korvel.")
  endif()
endfunction()
