# The host tools: programs that run on the build machine to make packages
# (the packer, the plug-in image's padder and probe, the language compiler,
# the manual writer). They are one group, apart from the target artefacts,
# so that a cross build for another platform neither builds them nor looks
# for what they need; it takes them from a native build.
#
#   cmake --build build --target tavro_host_tools   builds the group alone
#
# ${CMAKE_BINARY_DIR}/host-tools.txt names the group's programs, so that a
# cross build can be checked for a host tool it should not have
# (scripts/check-cross-build).

pkg_check_modules(LZMA REQUIRED IMPORTED_TARGET liblzma)
pkg_check_modules(GCAB REQUIRED IMPORTED_TARGET libgcab-1.0)

add_custom_target(tavro_host_tools)
set_property(GLOBAL PROPERTY TAVRO_HOST_TOOL_NAMES "")

# tavro_host_tool(NAME SOURCE...): a program of the group.
function(tavro_host_tool name)
  add_executable(${name} ${ARGN})
  set_property(TARGET ${name} PROPERTY FOLDER "host tools")
  add_dependencies(tavro_host_tools ${name})
  set_property(GLOBAL APPEND PROPERTY TAVRO_HOST_TOOL_NAMES ${name})
endfunction()

# Called once every folder has declared its tools.
function(tavro_write_host_tool_names)
  get_property(names GLOBAL PROPERTY TAVRO_HOST_TOOL_NAMES)
  list(JOIN names "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/host-tools.txt "${text}\n")
endfunction()
