# Run by `cmake --install` (and CPack), when the prefix is known: writes the desktop entry, which
# names the installed program by its full path, and the polkit action, which names the installed
# route helper by its own, and installs them. Each file gets the path in its own quoting, so that
# a prefix with quotes, blanks or markup still makes a valid desktop entry and well-formed XML. A
# prefix that no quoting can carry (a line break, or a % for the desktop menus) is refused.
#
# Set before it runs: KORVEL_PACKAGING_DIR, KORVEL_STAGING_DIR, KORVEL_BINDIR, KORVEL_DATADIR,
# KORVEL_LIBEXECDIR.

set(bin_dir "${CMAKE_INSTALL_PREFIX}/${KORVEL_BINDIR}")
set(binary "${bin_dir}/korvel")
set(helper "${CMAKE_INSTALL_PREFIX}/${KORVEL_LIBEXECDIR}/korvel/korvel-route-helper")

string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
if(binary MATCHES "[${first_control}-${last_control}${delete}]" OR
   helper MATCHES "[${first_control}-${last_control}${delete}]")
  message(FATAL_ERROR
    "Korvel cannot be installed under the prefix '${CMAKE_INSTALL_PREFIX}': it holds a control "
    "character (a line break or a tab, for instance), which the desktop entry and the polkit "
    "action cannot carry. Choose a prefix without one.")
endif()
# The desktop entry writes a % as %%, yet GLib (and so GNOME's and Xfce's menus) looks for the
# program before it reads %% as %, does not find it and drops the entry.
if(binary MATCHES "%")
  message(FATAL_ERROR
    "Korvel cannot be installed under the prefix '${CMAKE_INSTALL_PREFIX}': it holds a %, and "
    "desktop menus that read entries as GLib does could not start Korvel from it. Choose a "
    "prefix without one.")
endif()

# XML text: the five characters that markup gives a meaning, & first.
string(REPLACE "&" "&amp;" KORVEL_HELPER_XML "${helper}")
string(REPLACE "<" "&lt;" KORVEL_HELPER_XML "${KORVEL_HELPER_XML}")
string(REPLACE ">" "&gt;" KORVEL_HELPER_XML "${KORVEL_HELPER_XML}")
string(REPLACE "\"" "&quot;" KORVEL_HELPER_XML "${KORVEL_HELPER_XML}")
string(REPLACE "'" "&apos;" KORVEL_HELPER_XML "${KORVEL_HELPER_XML}")

# Desktop entry strings: a backslash is written twice. Exec is a command line first: a path with
# a character that such command lines reserve is one double-quoted argument, in which \, ", `
# and $ take a backslash; the string escape then applies on top.
function(korvel_desktop_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
set(argument "${binary}")
if(argument MATCHES "[ \"'<>~|&;$*?#()`\\]")
  foreach(character "\\" "\"" "`" "$")
    string(REPLACE "${character}" "\\${character}" argument "${argument}")
  endforeach()
  set(argument "\"${argument}\"")
endif()
korvel_desktop_string("${argument}" KORVEL_BINARY_DESKTOP_EXEC)
korvel_desktop_string("${binary}" KORVEL_BINARY_DESKTOP)

# Each install stages in a folder of its own, so that installs to several places at once (the
# package and a plain install, say) do not write each other's files.
string(MD5 install_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${KORVEL_STAGING_DIR}/${install_key}")
configure_file("${KORVEL_PACKAGING_DIR}/korvel.desktop.in" "${staging}/korvel.desktop" @ONLY)
configure_file("${KORVEL_PACKAGING_DIR}/org.korvel.route-helper.policy.in"
               "${staging}/org.korvel.route-helper.policy" @ONLY)
file(INSTALL "${staging}/korvel.desktop"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${KORVEL_DATADIR}/applications")
file(INSTALL "${staging}/org.korvel.route-helper.policy"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${KORVEL_DATADIR}/polkit-1/actions")
