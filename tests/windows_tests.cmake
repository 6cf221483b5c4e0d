# The test programs of the Windows build, run under Wine through the build's
# cross-compiling emulator. Test files that need a POSIX system stay in the
# Linux build; so do single cases, kept out by name below.
set(TAVRO_WINDOWS_TEST_SUPPORT ${CMAKE_CURRENT_SOURCE_DIR}/support/win32/files_win32.cc
                                ${CMAKE_CURRENT_SOURCE_DIR}/support/win32/process_win32.cc
                                ${CMAKE_CURRENT_SOURCE_DIR}/support/unattended_message.cc
                                ${CMAKE_CURRENT_SOURCE_DIR}/support/scripted_random.cc)

function(tavro_windows_test folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SERIAL" "EXCLUDE" "SOURCES;LIBRARIES")
  set(target tavro_${folder}_tests)
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_executable(${target} ${arg_SOURCES} ${TAVRO_WINDOWS_TEST_SUPPORT})
  tavro_test_program(${target} ${arg_LIBRARIES})
  add_dependencies(${target} tavro_windows_plugin)
  set(filter "*")
  if(arg_EXCLUDE)
    set(filter "*-${arg_EXCLUDE}")
  endif()
  gtest_discover_tests(${target} NO_PRETTY_VALUES TEST_FILTER ${filter}
                       PROPERTIES LABELS ${folder} RUN_SERIAL ${arg_SERIAL} DISCOVERY_TIMEOUT 120)
  set(${folder}_FILTER ${filter} PARENT_SCOPE)
endfunction()

# Kept out: item names made for a system where the backslash is no
# delimiter, a planted symbolic link (Wine makes none), and the loader's
# messages for Linux libraries.
tavro_windows_test(engine
  SOURCES engine/extract_test.cc engine/volume_test.cc engine/names_test.cc engine/threads_test.cc
          engine/replacement_test.cc engine/stop_test.cc
          engine/engine_support.cc engine/engine_support_win32.cc
  LIBRARIES tavro_engine tavro_fileio tavro_platform
  EXCLUDE "EngineTest.ItemPathsLeavingTheDestinationWriteNothingAndCount:ExistingDestinationTest.PlantedLinkIsNotFollowed:EngineTest.PluginProblemNamesWhyTheOpenFailed")

# Strings cross between the engine and the plug-in in both directions (item
# names, the password); Wine's heap checker names every one freed by the
# wrong allocator.
add_test(NAME engine.StringsStayOnTheSystemHeap
         COMMAND tavro_engine_tests --gtest_filter=${engine_FILTER})
set_tests_properties(engine.StringsStayOnTheSystemHeap PROPERTIES
  LABELS engine
  ENVIRONMENT WINEDEBUG=warn+heap
  FAIL_REGULAR_EXPRESSION "mismatching heap")

tavro_windows_test(fileio
  SOURCES fileio/win32/file_io_win32_test.cc fileio/file_streams_stop_test.cc
  LIBRARIES tavro_fileio tavro_platform)

# path_macros_test.cc keeps its test of the new private folder (POSIX modes,
# the Linux delimiter) to the Linux build.
tavro_windows_test(startup
  SOURCES startup/command_line_test.cc startup/language_table_test.cc startup/package_reader_test.cc
          startup/path_macros_test.cc
          startup/package_fixture_support.cc
  LIBRARIES tavro_startup tavro_platform)

# Wine keeps the user's regional formats in the prefix's registry and
# rewrites them when a program starts under another locale: the tests that
# read them run one at a time.
tavro_windows_test(platform
  SOURCES platform/win32/env_win32_test.cc platform/win32/locale_win32_test.cc
          platform/win32/message_box_win32_test.cc platform/win32/folders_win32_test.cc
          platform/win32/stop_signals_win32_test.cc platform/win32/program_start_win32_test.cc
          platform/win32/console_keys_win32_test.cc platform/win32/path_win32_test.cc
          platform/win32/destination_walk_win32_test.cc
  LIBRARIES tavro_platform
  SERIAL)

# The program the program-start tests start.
add_executable(tavro_record_arguments support/win32/record_arguments.cc)
add_dependencies(tavro_platform_tests tavro_record_arguments)
target_compile_definitions(tavro_platform_tests PRIVATE
  TAVRO_RECORD_ARGUMENTS="$<TARGET_FILE:tavro_record_arguments>")

# The locale tests once more under each of these user locales, taken by
# Wine from LC_ALL.
foreach(locale de_DE:0407 ja_JP:0411 ru_RU:0419 he_IL:040d)
  string(REPLACE ":" ";" parts ${locale})
  list(GET parts 0 name)
  list(GET parts 1 id)
  add_test(NAME platform.Win32Locale.${name}
           COMMAND tavro_platform_tests --gtest_filter=Win32LocaleTest.*)
  set_tests_properties(platform.Win32Locale.${name} PROPERTIES
    LABELS platform
    RUN_SERIAL TRUE
    ENVIRONMENT "LC_ALL=${name}.UTF-8;TAVRO_EXPECTED_LANGUAGE_ID=${id}")
endforeach()

# Linked statically: the test program that holds the engine and everything
# below it needs no DLL but Windows' own.
add_test(NAME engine.ImportsOnlySystemLibraries
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:tavro_engine_tests>
                 -DALLOWED=kernel32.dll,user32.dll,gdi32.dll,comctl32.dll,advapi32.dll,ole32.dll,oleaut32.dll,shell32.dll,ntdll.dll,msvcrt.dll
                 -P ${CMAKE_SOURCE_DIR}/cmake/check-imports.cmake)
set_tests_properties(engine.ImportsOnlySystemLibraries PROPERTIES LABELS engine)

# The stub itself: what Windows reads of its image, and its runs as a script
# starts them.
tavro_windows_test(app
  SOURCES app/stub_win32_test.cc app/manifest_win32_test.cc app/console_win32_test.cc
          app/stub_win32_support.cc app/console_session_win32.cc startup/package_fixture_support.cc
  LIBRARIES tavro_startup tavro_platform
  EXCLUDE "StubWin32Test.*")
add_dependencies(tavro_app_tests tavro-sfx)
# The stub started as a script starts it, without Wine's X display driver:
# it has no screen for a window then, as a session without a desktop has
# none. (The console tests need the driver: Wine's console is a window.)
add_test(NAME app.StubRunsAsAScriptStartsIt COMMAND tavro_app_tests --gtest_filter=StubWin32Test.*)
set_tests_properties(app.StubRunsAsAScriptStartsIt PROPERTIES
  LABELS app
  ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winex11.drv=d")

add_test(NAME app.StubImportsOnlySystemLibraries
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:tavro-sfx>
                 -DALLOWED=kernel32.dll,user32.dll,gdi32.dll,comctl32.dll,advapi32.dll,ole32.dll,oleaut32.dll,shell32.dll,ntdll.dll,msvcrt.dll
                 -P ${CMAKE_SOURCE_DIR}/cmake/check-imports.cmake)
set_tests_properties(app.StubImportsOnlySystemLibraries PROPERTIES LABELS app)

# The native window layer, on the display of the test run. One program at a
# time: the windows of two would take the focus from each other.
tavro_windows_test(window
  SOURCES platform/win32/window_win32_test.cc
  LIBRARIES tavro_platform
  SERIAL)

# Windows packages made by the host's packer, which the Windows build takes
# from the Linux build it sits in (TAVRO_HOST_BUILD, tools/plugin). The
# probe stands in for the stub where only the plug-in route matters.
add_executable(tavro-plugin-probe-win32 tools/win32/plugin_probe_win32.cc)
target_link_libraries(tavro-plugin-probe-win32 PRIVATE tavro_engine tavro_fileio tavro_package tavro_platform)
target_include_directories(tavro-plugin-probe-win32 PRIVATE ${PROJECT_SOURCE_DIR})
# Small enough to be a stub: the carried library must fit behind it.
target_link_options(tavro-plugin-probe-win32 PRIVATE -municode -s -Wl,--gc-sections)
# The same packages of the real stub too; its language test runs once per
# locale, below.
tavro_windows_test(package
  SOURCES tools/win32/windows_package_test.cc tools/win32/windows_stub_package_test.cc
          tools/win32/windows_package_support.cc engine/engine_support_win32.cc app/run_command_win32_test.cc
          app/console_run_win32_test.cc app/console_session_win32.cc app/window_run_win32_test.cc
          tools/win32/windows_resources_test.cc
  LIBRARIES tavro_package tavro_platform
  EXCLUDE "WindowsStubTest.SpeaksTheLanguageOfTheLocale")
# The resource test asks Windows for a package's version, icon and checksum.
target_link_libraries(tavro_package_tests PRIVATE version shell32 imagehlp)
add_dependencies(tavro_package_tests tavro-plugin-probe-win32 tavro_plugin_image tavro-sfx tavro_record_arguments)
target_compile_definitions(tavro_package_tests PRIVATE
  TAVRO_RECORD_ARGUMENTS="$<TARGET_FILE:tavro_record_arguments>"
  TAVRO_HOST_PACKER="${TAVRO_HOST_BUILD}/bin/tavro-pack"
  TAVRO_PROBE="$<TARGET_FILE:tavro-plugin-probe-win32>"
  TAVRO_WINDOWS_STUB="$<TARGET_FILE:tavro-sfx>")
# Wine takes the user's locale from LC_ALL, and keeps its formats in the
# prefix: one at a time.
foreach(locale de_DE:03-german.txt ja_JP:06-japanese.txt ru_RU:28-russian.txt he_IL:21-hebrew.txt)
  string(REPLACE ":" ";" parts ${locale})
  list(GET parts 0 name)
  list(GET parts 1 source)
  add_test(NAME package.StubSpeaksTheLocaleLanguage.${name}
           COMMAND tavro_package_tests --gtest_filter=WindowsStubTest.SpeaksTheLanguageOfTheLocale)
  set_tests_properties(package.StubSpeaksTheLocaleLanguage.${name} PROPERTIES
    LABELS package
    RUN_SERIAL TRUE
    ENVIRONMENT "LC_ALL=${name}.UTF-8;TAVRO_EXPECTED_LANGUAGE=${source}")
endforeach()

# The image, like the stub, runs as a single file beside nothing of ours.
add_test(NAME package.ImageImportsOnlySystemLibraries
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:tavro_plugin_image_windows>
                 -DALLOWED=kernel32.dll,msvcrt.dll -P ${PROJECT_SOURCE_DIR}/cmake/check-imports.cmake)
set_tests_properties(package.ImageImportsOnlySystemLibraries PROPERTIES LABELS package)

# The wizard's window on the native layer, one program at a time as above.
# Its views are photographed into build/win32/screenshots in English,
# Japanese and Hebrew, each under its own locale, so that the system's code
# page is the language's.
tavro_windows_test(ui
  SOURCES ui/form_test.cc ui/overwrite_test.cc ui/read_only_kept_test.cc ui/window_layer_test.cc
          ui/text_fit_test.cc
          ui/win32/window_views_win32_test.cc
          ui/ui_support.cc engine/engine_support_win32.cc
  LIBRARIES tavro_ui tavro_engine tavro_startup tavro_platform
  EXCLUDE "WindowViewsTest.ThreeViewsArePhotographed"
  SERIAL)
foreach(language en_US:1:en ja_JP:6:ja he_IL:21:he)
  string(REPLACE ":" ";" parts ${language})
  list(GET parts 0 locale)
  list(GET parts 1 index)
  list(GET parts 2 name)
  add_test(NAME ui.Views.${name}
           COMMAND tavro_ui_tests --gtest_filter=WindowViewsTest.ThreeViewsArePhotographed)
  set_tests_properties(ui.Views.${name} PROPERTIES
    LABELS ui
    RUN_SERIAL TRUE
    ENVIRONMENT "LC_ALL=${locale}.UTF-8;TAVRO_VIEWS_LANGUAGE=${index}:${name}")
endforeach()

# The same views on a screen of 144 dots per inch: the window and its font
# scale with the screen, its controls keep the layout's places in the
# layout's units.
set(at_dpi ${CMAKE_COMMAND} -DWINE_RUN=${CMAKE_CROSSCOMPILING_EMULATOR} -DDPI=144
    -DPROGRAM=$<TARGET_FILE:tavro_ui_tests>)
set(at_dpi_script ${CMAKE_CURRENT_SOURCE_DIR}/ui/win32/at_dpi.cmake)
foreach(language en_US:1:en ja_JP:6:ja he_IL:21:he)
  string(REPLACE ":" ";" parts ${language})
  list(GET parts 0 locale)
  list(GET parts 1 index)
  list(GET parts 2 name)
  add_test(NAME ui.Views.${name}.144dpi
           COMMAND ${at_dpi} -DARGS=--gtest_filter=WindowViewsTest.ThreeViewsArePhotographed -P ${at_dpi_script})
  set_tests_properties(ui.Views.${name}.144dpi PROPERTIES
    LABELS ui
    RUN_SERIAL TRUE
    ENVIRONMENT "LC_ALL=${locale}.UTF-8;TAVRO_VIEWS_LANGUAGE=${index}:${name}")
endforeach()
# The rest of the wizard's tests too, every language's texts fitting
# among them.
add_test(NAME ui.At144dpi COMMAND ${at_dpi} -DARGS=--gtest_filter=${ui_FILTER} -P ${at_dpi_script})
set_tests_properties(ui.At144dpi PROPERTIES LABELS ui RUN_SERIAL TRUE)
