# One static library per layer or application module, made of every .cpp in its folder and the
# folders one level below it (the toolkit's rooms).
# New files are picked up at the next build (CONFIGURE_DEPENDS), so adding a source file
# never needs an edit here.
function(qx_layer_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*/*.cpp)
  if(NOT sources)
    # An empty module still has to be a target so that the others can name it.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
endfunction()
