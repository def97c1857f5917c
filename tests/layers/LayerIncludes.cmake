# The layer order of src/, highest first, and the check that every #include "folder/..." in it
# runs downward. A folder's subfolders (platform/linux beside platform/memory) may use their
# parent's files but not each other's, and the parent may not use theirs.
set(KORVEL_LAYERS programs ui app handler routing adapters platform)

# The folder of a path relative to src/ as far as the layer order sees it: at most two levels
# (platform/linux/route counts as platform/linux), "" for a file at the top.
function(korvel_folder_of path out)
  get_filename_component(folder "${path}" DIRECTORY)
  string(REGEX REPLACE "^([^/]+/[^/]+)/.*" "\\1" folder "${folder}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Sets out to "" when a file in folder `from` may include a header in folder `to`, else to the
# reason it may not.
function(korvel_layer_verdict from to out)
  string(REGEX REPLACE "/.*" "" fromTop "${from}")
  string(REGEX REPLACE "/.*" "" toTop "${to}")
  list(FIND KORVEL_LAYERS "${fromTop}" fromRank)
  list(FIND KORVEL_LAYERS "${toTop}" toRank)
  if(fromRank EQUAL -1 OR toRank EQUAL -1)
    list(JOIN KORVEL_LAYERS ", " order)
    set(${out} "a folder outside the layer order: ${order}" PARENT_SCOPE)
  elseif(toRank LESS fromRank)
    set(${out} "${toTop} lies above ${fromTop}" PARENT_SCOPE)
  elseif(toRank GREATER fromRank)
    set(${out} "" PARENT_SCOPE)
  elseif(to STREQUAL from OR from MATCHES "^${to}/")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "${to} is not ${from} nor a folder it sits in" PARENT_SCOPE)
  endif()
endfunction()

# Appends "file: #include "x" (reason)" to out for every include under root that runs upward.
# Includes without a folder name their own folder's files and are always fine.
function(korvel_layer_violations root out)
  file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")
  list(SORT files)
  set(found "")
  foreach(file IN LISTS files)
    korvel_folder_of("${file}" from)
    file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/[^\"]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" header "${line}")
      korvel_folder_of("${header}" to)
      korvel_layer_verdict("${from}" "${to}" reason)
      if(reason)
        list(APPEND found "${file}: #include \"${header}\" (${reason})")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
