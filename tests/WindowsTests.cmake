# The tests that only the Windows build has, run under Wine (see runners/Windows.cmake).

# A program that holds a file the way another Windows program would, for the sharing tests.
add_executable(hold_file support/Windows/HoldFile.cpp)
target_link_libraries(hold_file PRIVATE quillmark_warnings)
target_link_options(hold_file PRIVATE -municode)
add_dependencies(platform_streams_test hold_file)
add_dependencies(convert_cli_test hold_file)
# A program that makes an output and waits to be killed at a given moment of it, for the tests of
# what a killed program leaves.
add_executable(output_until_killed platform/streams/OutputUntilKilled.cpp)
target_include_directories(output_until_killed PRIVATE ${PROJECT_SOURCE_DIR}/platform/streams
  ${PROJECT_SOURCE_DIR}/platform/streams/Windows)
target_link_libraries(output_until_killed PRIVATE platform_streams platform_text quillmark_warnings)
target_link_options(output_until_killed PRIVATE -municode)
add_dependencies(platform_streams_test output_until_killed)
# The conversion's tests watch the copy of a document's mark through the streams' seam for it.
target_include_directories(unit1_conversion_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/streams
  ${PROJECT_SOURCE_DIR}/platform/streams/Windows)
# The converter at a console (on a pseudo-terminal): wide text and the progress line.
add_test(NAME windows_console
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/quillmark-convert/windows_console_test.sh
          $<TARGET_FILE:quillmark-convert> ${wine_prefix})
set_tests_properties(windows_console PROPERTIES TIMEOUT 300 LABELS windows FIXTURES_REQUIRED wine)

# Power cuts right after the converter succeeds and in the middle of a copy, on file systems of
# the test's own, as on Linux; needs root, and mounts file systems, so it runs alone.
add_test(NAME windows_power_cut
  COMMAND ${PROJECT_SOURCE_DIR}/tests/durability/power_cut_test.sh --wine
          $<TARGET_FILE:quillmark-convert>)
set_tests_properties(windows_power_cut PROPERTIES TIMEOUT 900 LABELS windows FIXTURES_REQUIRED wine
  SKIP_RETURN_CODE 77 RUN_SERIAL TRUE ENVIRONMENT "WINEPREFIX=${wine_prefix}")

# The window definitions in widget_rules_test are read from the program's own resources.
target_link_libraries(widget_rules_test PRIVATE quillmark_windows_resources)

# The window program under Wine on a private X server, driven with xdotool; leaves a screenshot of
# the window in artefacts/. Its prefix is its own (see the script); start_shown starts it with the
# show requests a shortcut can make. It ends with the program as the installer puts it on a system.
add_executable(start_shown e2e/StartShown.cpp)
target_link_libraries(start_shown PRIVATE quillmark_warnings)
target_link_options(start_shown PRIVATE -municode)
# designed_client_size measures what size the window's design takes with this system's fonts.
add_executable(designed_client_size e2e/DesignedClientSize.cpp)
target_link_libraries(designed_client_size PRIVATE gdi32 quillmark_warnings)
# handover_probe is another program at the pipe by which one start hands its documents to the
# window of another: one that takes its name first, one that sends a list, one that holds a name.
add_executable(handover_probe e2e/HandoverProbe.cpp)
target_link_libraries(handover_probe PRIVATE platform_widgets_backend quillmark_warnings)
target_link_options(handover_probe PRIVATE -municode)
add_test(NAME windows_window
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_window_e2e.sh $<TARGET_FILE:quillmark>
          $<TARGET_FILE:start_shown> ${CMAKE_BINARY_DIR}/wine-prefix-window
          ${CMAKE_BINARY_DIR}/artefacts ${QUILLMARK_SETUP} $<TARGET_FILE:designed_client_size>
          $<TARGET_FILE:handover_probe>)
set_tests_properties(windows_window PROPERTIES TIMEOUT 300 LABELS windows FIXTURES_REQUIRED wine)

# The installer, run silently in the prefix: what it installs, then what its uninstaller removes.
# run_command_line runs a command line from the registry as it stands.
add_executable(run_command_line install/RunCommandLine.cpp)
target_link_libraries(run_command_line PRIVATE quillmark_warnings)
target_link_options(run_command_line PRIVATE -municode)
add_test(NAME windows_installer
  COMMAND ${PROJECT_SOURCE_DIR}/tests/install/windows_installer_test.sh ${CMAKE_BINARY_DIR}
          ${PROJECT_VERSION} $<TARGET_FILE:run_command_line> $<TARGET_FILE:hold_file>
          $<TARGET_FILE:handover_probe>)
set_tests_properties(windows_installer PROPERTIES TIMEOUT 300 LABELS windows
  FIXTURES_REQUIRED wine ENVIRONMENT "WINEPREFIX=${wine_prefix}")

# The icons built into the window program, the documents' among them, as Explorer finds them.
add_test(NAME windows_icons
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/windows_icons_test.sh $<TARGET_FILE:quillmark>
          ${PROJECT_SOURCE_DIR}/resources/icons/quillmark-document.ico)
set_tests_properties(windows_icons PROPERTIES TIMEOUT 60 LABELS windows)

# Libraries are loaded from the system's folder alone, whatever the current folder holds.
add_library(library_search_probe SHARED support/Windows/ProbeLibrary.cpp)
set_target_properties(library_search_probe PROPERTIES PREFIX "")
quillmark_test(platform_process_test SOURCES platform/process/LibrarySearchWindowsTest.cpp
  LIBRARIES platform_process TIMEOUT 60)
add_dependencies(platform_process_test library_search_probe)
# The converter reaches its arguments without the shell's library, which would load the window
# manager's: a process that has loaded it no longer gets the console's log-off and shut-down
# events. What the program file imports says whether it does.
find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME converter_imports_no_window_library
  COMMAND ${MINGW_OBJDUMP} -p $<TARGET_FILE:quillmark-convert>)
set_tests_properties(converter_imports_no_window_library PROPERTIES TIMEOUT 30 LABELS windows
  PASS_REGULAR_EXPRESSION "DLL Name: KERNEL32.dll"
  FAIL_REGULAR_EXPRESSION "DLL Name: (SHELL32|USER32|GDI32|COMCTL32|comdlg32)\\.dll")

# The window program answers --help and --version where its standard output was sent.
add_test(NAME windows_window_command_line
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/startup/command_line_test.sh --wine
          $<TARGET_FILE:quillmark> ${PROJECT_VERSION})
set_tests_properties(windows_window_command_line PROPERTIES TIMEOUT 120 LABELS windows
  FIXTURES_REQUIRED wine ENVIRONMENT "WINEPREFIX=${wine_prefix}")
