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
