# Runs PROGRAM with ARGS (a ;-list) under the build's Wine prefix with the
# screen at DPI dots per inch, and puts the prefix back at the layout's 96
# whatever the run's outcome: Wine reads the figure from the user's desktop
# settings when a program starts. The prefix is shared, so the test that
# uses this runs alone.
#   cmake -DWINE_RUN=... -DDPI=144 -DPROGRAM=... -DARGS=... -P at_dpi.cmake
set(key "HKCU\\Control Panel\\Desktop")
execute_process(COMMAND ${WINE_RUN} reg add ${key} /v LogPixels /t REG_DWORD /d ${DPI} /f
                RESULT_VARIABLE set OUTPUT_QUIET ERROR_QUIET)
if(NOT set EQUAL 0)
  message(FATAL_ERROR "could not set the prefix's LogPixels to ${DPI}")
endif()
execute_process(COMMAND ${WINE_RUN} ${PROGRAM} ${ARGS} RESULT_VARIABLE result)
execute_process(COMMAND ${WINE_RUN} reg add ${key} /v LogPixels /t REG_DWORD /d 96 /f OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} at ${DPI} dpi: ${result}")
endif()
