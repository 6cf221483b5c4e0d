# The Windows plug-in image, plugin-image.dll: a DLL that forwards to the
# 7-Zip plug-in the package carries, padded to the image size with the
# marker at its fixed offset by the host's padder (tavro-pad-image of the
# Linux build, which the Windows build sits in; TAVRO_HOST_BUILD names
# another). Kept free of the C++ runtime and of every project-wide option
# that would grow it: it imports only Windows' own DLLs.
set(TAVRO_HOST_BUILD ${CMAKE_BINARY_DIR}/.. CACHE PATH "The Linux build that holds the host tools")
set(TAVRO_HOST_PAD_IMAGE ${TAVRO_HOST_BUILD}/tools/plugin/tavro-pad-image)
if(NOT EXISTS ${TAVRO_HOST_PAD_IMAGE})
  message(FATAL_ERROR "The Windows build takes its host tools from the Linux build, and "
                      "${TAVRO_HOST_PAD_IMAGE} is not there: build the Linux tree first "
                      "(or set TAVRO_HOST_BUILD)")
endif()

add_library(tavro_plugin_image_windows MODULE
  win32_image.cc win32_carried_library.cc carried_record.cc ${PROJECT_SOURCE_DIR}/package/sha256.cc)
set_target_properties(tavro_plugin_image_windows PROPERTIES
  PREFIX ""
  OUTPUT_NAME plugin-image-unpadded
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  LINKER_LANGUAGE C)
target_include_directories(tavro_plugin_image_windows PRIVATE ${PROJECT_SOURCE_DIR})
set_property(TARGET tavro_plugin_image_windows PROPERTY COMPILE_OPTIONS
  -Wall -Wextra -Wpedantic -Os -g0 -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables)
# Undecorated export names, as 7-Zip's own library has them and as the stub
# asks for them.
set_property(TARGET tavro_plugin_image_windows PROPERTY LINK_OPTIONS
  -s -static-libgcc -Wl,--gc-sections -Wl,--kill-at)

set(TAVRO_WINDOWS_IMAGE ${TAVRO_SHARE_DIR}/plugin-image.dll)
add_custom_command(
  OUTPUT ${TAVRO_WINDOWS_IMAGE}
  COMMAND ${TAVRO_HOST_PAD_IMAGE} $<TARGET_FILE:tavro_plugin_image_windows> ${TAVRO_WINDOWS_IMAGE}
  DEPENDS tavro_plugin_image_windows ${TAVRO_HOST_PAD_IMAGE}
  COMMENT "Padding plugin-image.dll to 76,800 bytes")
add_custom_target(tavro_plugin_image ALL DEPENDS ${TAVRO_WINDOWS_IMAGE})
