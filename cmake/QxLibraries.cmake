# One static library per layer or application module, made of every .cpp in its folder and the
# folders one level below it (the toolkit's rooms), except the files named after EXCLUDE (paths
# relative to the folder).
# New files are picked up at the next build (CONFIGURE_DEPENDS), so adding a source file
# never needs an edit here.
function(qx_layer_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 QX "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*/*.cpp)
  foreach(excluded IN LISTS QX_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${excluded})
  endforeach()
  if(NOT sources)
    # An empty module still has to be a target so that the others can name it.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
endfunction()
