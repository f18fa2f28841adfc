# `cmake --install` puts the programs and the shipped data files in place, then runs the install
# step for the current user (data files copied to the user's data folder, the registry entry that
# points at them, the install log). Packaging into a staging folder (DESTDIR) skips that step: it
# belongs to the user who runs the program.
# The prefix's folders that this installation makes are noted first, for the install log.
install(CODE [[
  set(QX_MADE_FOLDERS "")
  foreach(folder "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_PREFIX}/bin" "${CMAKE_INSTALL_PREFIX}/share"
          "${CMAKE_INSTALL_PREFIX}/lib" "${CMAKE_INSTALL_PREFIX}/share/man" "${CMAKE_INSTALL_PREFIX}/share/man/man1")
    if(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}")
      list(APPEND QX_MADE_FOLDERS --made "${folder}")
    endif()
  endforeach()
]])
# The run-time libraries go in after that and before the install step, which lists them.
add_subdirectory(platform/twain)
install(TARGETS quorix DESTINATION bin)
if(TARGET qxconvert)
  install(TARGETS qxconvert DESTINATION bin)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/man/quorix.1 ${CMAKE_SOURCE_DIR}/resources/man/qxconvert.1
        DESTINATION share/man/man1)
if(TARGET quorix-uninstall)
  install(TARGETS quorix-uninstall DESTINATION bin)
endif()
if(TARGET qxinstall)
  install(TARGETS qxinstall DESTINATION bin)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/data/ DESTINATION share/quorix OPTIONAL)
  install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
      execute_process(
        COMMAND "${CMAKE_INSTALL_PREFIX}/bin/qxinstall" --quiet --bin "${CMAKE_INSTALL_PREFIX}/bin"
                ${QX_MADE_FOLDERS} "${CMAKE_INSTALL_PREFIX}/share/quorix"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ]])
endif()
