# Run by `cmake --install` (and CPack) before anything is copied: refuses an install that could
# not finish. See cmake/InstallCheck.cmake.
#
# Set before it runs: KORVEL_BUILD_DIR, KORVEL_POLKIT_ACTIONS_DIR, KORVEL_BINDIR,
# KORVEL_LIBEXECDIR, KORVEL_DATADIR.

function(korvel_refuse_install)
  string(JOIN "" reason ${ARGN})
  message(FATAL_ERROR "Korvel was not installed (nothing was copied): ${reason}")
endfunction()

# The build is complete when every file that the install rules copy is there. The build's
# install scripts list them (file(INSTALL ... FILES "path" ...)); a file that the build has not
# made yet (the manual page, when only the program was built) would stop the install halfway.
# The same lines give the folders that the install puts files in.
#
# An install script runs with no policy set, so the recursive glob sets the one that governs it
# (CMP0009: links to folders are not followed), in a policy scope of its own: a policy left set
# in an included script makes CMake warn too (CMP0011).
function(korvel_install_scripts out)
  cmake_policy(PUSH)
  cmake_policy(SET CMP0009 NEW)
  file(GLOB_RECURSE scripts "${KORVEL_BUILD_DIR}/cmake_install.cmake")
  cmake_policy(POP)
  set(${out} "${scripts}" PARENT_SCOPE)
endfunction()
korvel_install_scripts(install_scripts)
set(missing)
set(destinations)
foreach(script IN LISTS install_scripts)
  file(STRINGS "${script}" copies REGEX "^ *file\\(INSTALL .* FILES ")
  foreach(copy IN LISTS copies)
    if(copy MATCHES "DESTINATION \"([^\"]+)\"")
      string(REPLACE "\${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_PREFIX}" destination
                     "${CMAKE_MATCH_1}")
      list(APPEND destinations "${destination}")
    endif()
    string(REGEX REPLACE ".* FILES " "" files "${copy}")
    string(REGEX MATCHALL "\"[^\"]+\"" files "${files}")
    foreach(quoted IN LISTS files)
      string(REGEX REPLACE "^\"(.*)\"$" "\\1" file "${quoted}")
      if(NOT EXISTS "${file}")
        list(APPEND missing "${file}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(missing)
  string(REPLACE ";" ", " missing "${missing}")
  korvel_refuse_install(
    "the build in ${KORVEL_BUILD_DIR} is not complete (missing: ${missing}). Build it first, as "
    "the user who owns it: cmake --build ${KORVEL_BUILD_DIR}")
endif()

# The desktop entry and the polkit actions name the installed programs by their
# paths (cmake/InstallPrograms.cmake), in each file's own quoting; a prefix that no quoting can
# carry is refused.
set(prefix_path "${CMAKE_INSTALL_PREFIX}/${KORVEL_BINDIR}/korvel")
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
if(prefix_path MATCHES "[${first_control}-${last_control}${delete}]")
  korvel_refuse_install(
    "Korvel cannot be installed under the prefix '${CMAKE_INSTALL_PREFIX}': it holds a control "
    "character (a line break or a tab, for instance), which the desktop entry and the polkit action "
    "cannot carry. Choose a prefix without one.")
endif()
# The desktop entry writes a % as %%, yet GLib (and so GNOME's and Xfce's menus) looks for the
# program before it reads %% as %, does not find it and drops the entry.
if(prefix_path MATCHES "%")
  korvel_refuse_install(
    "Korvel cannot be installed under the prefix '${CMAKE_INSTALL_PREFIX}': it holds a %, and "
    "desktop menus that read entries as GLib does could not start Korvel from it. Choose a "
    "prefix without one.")
endif()

# Nobody but root may be able to swap the helper that pkexec runs as root.
include("${CMAKE_CURRENT_LIST_DIR}/InstallTrustedPath.cmake")
set(helper_folder "${CMAKE_INSTALL_PREFIX}/${KORVEL_LIBEXECDIR}/korvel")
get_filename_component(helper_folder "${helper_folder}" ABSOLUTE)
korvel_refuse_untrusted_helper_path("${helper_folder}")

# A folder can be written when it is writable, or when it does not exist yet and the nearest
# folder above it that does is writable.
function(korvel_writable folder out)
  while(NOT EXISTS "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  execute_process(COMMAND test -w "${folder}" RESULT_VARIABLE status)
  if(status EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
korvel_writable("${prefix}" prefix_writable)
if(NOT prefix_writable)
  korvel_refuse_install("${prefix} cannot be written by this user. Install as root (sudo).")
endif()
set(polkit_dir "$ENV{DESTDIR}${KORVEL_POLKIT_ACTIONS_DIR}")
korvel_writable("${polkit_dir}" polkit_writable)
if(NOT polkit_writable)
  korvel_refuse_install(
    "its polkit actions go to ${polkit_dir}, the only folder Debian's polkitd reads them from "
    "whatever the prefix, and this user cannot write there. Install as root (sudo), or into a "
    "staging root with DESTDIR.")
endif()

# A Korvel installed under another prefix (the package under /usr, say) has its actions there
# under the same names; overwriting them would take its rights away. Either may stay, not both.
# An action names its program by its path, as XML text.
function(korvel_ours path out)
  string(REPLACE "&lt;" "<" path "${path}")
  string(REPLACE "&gt;" ">" path "${path}")
  string(REPLACE "&quot;" "\"" path "${path}")
  string(REPLACE "&apos;" "'" path "${path}")
  string(REPLACE "&amp;" "&" path "${path}")
  get_filename_component(folder "${path}" DIRECTORY)
  set(${out} FALSE PARENT_SCOPE)
  foreach(ours "${CMAKE_INSTALL_PREFIX}/${KORVEL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${KORVEL_LIBEXECDIR}")
    string(FIND "${folder}/" "${ours}/" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

file(GLOB installed_actions "${polkit_dir}/org.korvel*.policy")
foreach(action IN LISTS installed_actions)
  file(STRINGS "${action}" exec_paths REGEX "org\\.freedesktop\\.policykit\\.exec\\.path")
  foreach(line IN LISTS exec_paths)
    string(REGEX REPLACE ".*>([^<]*)</annotate>.*" "\\1" path "${line}")
    korvel_ours("${path}" ours)
    if(NOT ours)
      korvel_refuse_install(
        "${action} belongs to a Korvel installed elsewhere (it names ${path}), and the polkit "
        "action of this one would replace it. Remove that Korvel first (for the package: sudo "
        "apt remove korvel).")
    endif()
  endforeach()
endforeach()

# Every check passed: the folders that the install will put files in are made now, 0755 whatever
# the umask (file(INSTALL) would make them with the umask's bits, and the route helper's folder
# must be writable by root alone). Folders that are there already are left as they are.
list(APPEND destinations "${CMAKE_INSTALL_PREFIX}/${KORVEL_DATADIR}/applications"
     "${KORVEL_POLKIT_ACTIONS_DIR}")
foreach(destination IN LISTS destinations)
  set(folder "$ENV{DESTDIR}${destination}")
  set(to_make)
  while(NOT EXISTS "${folder}")
    list(PREPEND to_make "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  foreach(folder IN LISTS to_make)
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
endforeach()

