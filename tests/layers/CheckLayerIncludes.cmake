# cmake -DSOURCE_DIR=<src> -P CheckLayerIncludes.cmake: fails, naming each one, when a file of
# src/ includes a header of a layer above its own.
include(${CMAKE_CURRENT_LIST_DIR}/LayerIncludes.cmake)

korvel_layer_violations("${SOURCE_DIR}" violations)
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layer order:\n  ${text}")
endif()
