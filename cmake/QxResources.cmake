# Resources are files turned into data inside the executable at build time.
#
# Every file resources/embed/<TYPE>/<NAME> becomes the resource NAME of type TYPE
# (for example resources/embed/MESSAGES/Messages.txt). Files made at build time are added
# with qx_add_generated_resource(); the table is assembled once all folders are read.
set_property(GLOBAL PROPERTY QX_GENERATED_RESOURCES "")
set_property(GLOBAL PROPERTY QX_GENERATED_RESOURCE_TARGETS "")

# qx_add_generated_resource(TYPE NAME PATH TARGET): PATH is produced by TARGET.
# A generator must not link qx_resources itself (link qx_resources_empty instead).
function(qx_add_generated_resource type name path target)
  set_property(GLOBAL APPEND PROPERTY QX_GENERATED_RESOURCES "${type}" "${name}" "${path}")
  set_property(GLOBAL APPEND PROPERTY QX_GENERATED_RESOURCE_TARGETS "${target}")
endfunction()

# qx_resource_table(TARGET FOLDER [TYPE NAME PATH]...): the object library TARGET holding the table
# of the resources in FOLDER (each file FOLDER/<TYPE>/<NAME>) and of the files named after it, for
# a program to link. Built by qx_embed.
function(qx_resource_table target folder)
  file(GLOB_RECURSE embedded CONFIGURE_DEPENDS LIST_DIRECTORIES false ${folder}/*)
  set(args)
  set(deps)
  foreach(path IN LISTS embedded)
    file(RELATIVE_PATH rel ${folder} ${path})
    string(FIND "${rel}" "/" slash)
    string(SUBSTRING "${rel}" 0 ${slash} type)
    math(EXPR start "${slash} + 1")
    string(SUBSTRING "${rel}" ${start} -1 name)
    if(name MATCHES "/")
      message(FATAL_ERROR "${path}: resources sit directly in their type folder")
    endif()
    list(APPEND args ${type} ${name} ${path})
    list(APPEND deps ${path})
  endforeach()
  set(extra ${ARGN})
  list(LENGTH extra count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 2 ${last} 3)
      list(GET extra ${i} path)
      list(APPEND deps ${path})
    endforeach()
    list(APPEND args ${extra})
  endif()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(listfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_list.txt)
  string(REPLACE ";" "\n" list_text "${args}")
  file(GENERATE OUTPUT ${listfile} CONTENT "${list_text}\n")
  add_custom_command(OUTPUT ${table}
    COMMAND qx_embed ${table} ${listfile}
    DEPENDS qx_embed ${deps} ${listfile}
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  add_library(${target} OBJECT ${table})
endfunction()
