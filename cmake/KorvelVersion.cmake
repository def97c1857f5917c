# The version record. The build writes the file and product versions into every executable that
# asks for it, as an ELF note of its own (.note.korvel.version), and the program reads them back
# from its own file at run time. Both versions come from the project's version, set once in
# project(); each of its four parts must fit in 16 bits.

# Sets <out> to the four parts of <version> as "a, b, c, d", missing parts being 0.
function(korvel_version_parts version out)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts count)
  if(count GREATER 4)
    message(FATAL_ERROR "Version ${version} has more than four parts")
  endif()
  while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
  endwhile()
  foreach(part IN LISTS parts)
    if(NOT part MATCHES "^[0-9]+$" OR part GREATER 65535)
      message(FATAL_ERROR "Version ${version}: each part must be a number from 0 to 65535")
    endif()
  endforeach()
  list(JOIN parts ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

set(KORVEL_PRODUCT_VERSION "${PROJECT_VERSION}")
set(KORVEL_FILE_VERSION "${PROJECT_VERSION}")
korvel_version_parts("${KORVEL_PRODUCT_VERSION}" KORVEL_PRODUCT_VERSION_PARTS)
korvel_version_parts("${KORVEL_FILE_VERSION}" KORVEL_FILE_VERSION_PARTS)
# The product version as the program prints it, for the tests that read it back.
string(REPLACE ", " "." KORVEL_PRODUCT_VERSION_TEXT "${KORVEL_PRODUCT_VERSION_PARTS}")

# Only ELF executables carry the record this way; elsewhere korvel_embed_version does nothing and
# the program shows "Unknown Version" until that platform gets its own record.
if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  function(korvel_embed_version target)
  endfunction()
  return()
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionNote.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/VersionNote.cpp @ONLY)
add_library(korvel_version_record OBJECT ${CMAKE_CURRENT_BINARY_DIR}/generated/VersionNote.cpp)
korvel_layer(korvel_version_record platform/linux)
target_link_libraries(korvel_version_record PRIVATE korvel_warnings)

# Links the version record into an executable. Safe to call more than once for one target.
function(korvel_embed_version target)
  get_target_property(embedded ${target} KORVEL_VERSION_EMBEDDED)
  if(NOT embedded)
    target_link_libraries(${target} PRIVATE korvel_version_record)
    set_target_properties(${target} PROPERTIES KORVEL_VERSION_EMBEDDED TRUE)
  endif()
endfunction()
