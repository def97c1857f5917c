# The labels of every test, from its name alone, so that `ctest -L <label>` runs one tier or
# everything that needs one thing. CTest reads this file before any test of the build directory is
# added (the top-level CMakeLists.txt lists it in TEST_INCLUDE_FILES): it wraps add_test, so every
# test gets its labels however it was added, by add_test() or by gtest_discover_tests() at build
# time, in whichever folder of tests/. A new test needs no edit here as long as its name follows
# the prefixes; a new need is one line of the table.
#
# Each test gets its tier, the part of its name before the first dot (unit, parsers, layers,
# helper, netns, gui, e2e, elf, scripts, windows), and every need whose pattern matches its name:
#   root        runs as root (namespaces, installs into the system's layout, other users)
#   namespaces  makes private namespaces (network, mount)
#   display     starts an X server or a Wayland compositor of its own (Xvfb, weston)
#   polkit      a private system bus with polkitd and pkexec
#   wine        runs Windows programs under Wine
#   package     installs the build or its Debian package into throwaway roots
# and "plain" when it needs none of them: `ctest -L plain` runs anywhere, as any user. CTest reads
# -L as a pattern: `ctest -L '^netns$'` is the kernel tier alone, `-L namespaces` the need.
#
#   need       | pattern of the test names that need it
set(KORVEL_TEST_NEEDS
    "root        | ^(netns|e2e)\\."
    "root        | ^scripts\\.(sandbox|arguments|no_display|write_as_folder_owner)$"
    "root        | ^scripts\\.(install_prefix|deb_install)$"
    "root        | ^windows\\.wine_namespace$"
    "namespaces  | ^(netns|e2e)\\."
    "namespaces  | ^scripts\\.(sandbox|arguments|no_display)$"
    "namespaces  | ^windows\\.wine_namespace$"
    "display     | ^e2e\\..*XServerGone"
    "display     | ^e2e\\.polkit\\."
    "display     | ^windows\\.wine_"
    "polkit      | ^e2e\\.polkit\\."
    "wine        | ^windows\\."
    "package     | ^scripts\\.(install_prefix|install_steps|deb_install)$")

# The labels of the test called name.
function(korvel_test_labels name out)
  string(REGEX REPLACE "\\..*" "" tier "${name}")
  set(needs "")
  foreach(line IN LISTS KORVEL_TEST_NEEDS)
    string(REGEX MATCH "^([a-z]+)[ ]*\\|[ ]*(.*)$" ignored "${line}")
    set(need "${CMAKE_MATCH_1}")
    if(name MATCHES "${CMAKE_MATCH_2}")
      list(APPEND needs "${need}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES needs)
  if(NOT needs)
    set(needs plain)
  endif()
  set(${out} "${tier};${needs}" PARENT_SCOPE)
endfunction()

# Once per CTest run, however many times the file is read: a second wrapper would call itself.
if(NOT COMMAND korvel_labelled_add_test)
  function(korvel_labelled_add_test)
  endfunction()
  function(add_test name)
    _add_test("${name}" ${ARGN})
    korvel_test_labels("${name}" labels)
    set_tests_properties("${name}" PROPERTIES LABELS "${labels}")
  endfunction()
endif()
