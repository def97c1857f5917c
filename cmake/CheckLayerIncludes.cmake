cmake_minimum_required(VERSION 3.25)
# cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P CheckLayerIncludes.cmake: fails, naming each one,
# when a file of src/ includes a header that the layer table does not let its unit see; touches
# STAMP when there is none, so that the build runs it again only when a source changes.
include(${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake)

korvel_layer_violations("${SOURCE_DIR}" violations)
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layer table (cmake/Layers.cmake):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
