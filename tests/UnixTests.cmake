# The tests that only the Linux build (and the other POSIX systems') has: the window on Qt, the
# program on real displays, power cuts and the installed files.

# Gives the converter's file system chosen quirks: calls it lacks, errors it reports late.
add_library(file_system_quirks MODULE tools/quillmark-convert/FileSystemQuirks.cpp)
target_link_libraries(file_system_quirks PRIVATE ${CMAKE_DL_LIBS} quillmark_warnings)
target_compile_definitions(convert_cli_test PRIVATE
  FILE_SYSTEM_QUIRKS_LIBRARY="$<TARGET_FILE:file_system_quirks>" ${QUILLMARK_LINUX_FILE_CALLS})
add_dependencies(convert_cli_test file_system_quirks)

# The window tests run on Qt's offscreen platform; each test is its own process with its own
# application object, and a timeout in case a dialog is never closed.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_library(gui_test_support STATIC support/GuiTestSupport.cpp support/GuiTestMain.cpp
  support/FileDialogTestParts.cpp)
target_include_directories(gui_test_support PUBLIC support)
target_link_libraries(gui_test_support PUBLIC GTest::gtest test_support platform_widgets_backend
  Qt6::Test PRIVATE quillmark_warnings)
function(quillmark_gui_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE gui_test_support test_support quillmark_warnings
    ${ARG_LIBRARIES})
  gtest_discover_tests(${name} PROPERTIES TIMEOUT 60 LABELS gui)
endfunction()

quillmark_gui_test(widgets_test
  SOURCES platform/widgets/ErrorDisplayTest.cpp platform/widgets/FormDefinitionTest.cpp
          platform/widgets/FormTest.cpp platform/widgets/OpenDialogTest.cpp
  LIBRARIES platform_streams)
quillmark_gui_test(main_window_test SOURCES window/MainWindowTest.cpp LIBRARIES unit1_form)

# The real program on a private X server with a window manager; leaves a screenshot behind.
add_test(NAME window_end_to_end
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window_e2e.sh $<TARGET_FILE:quillmark>
          ${CMAKE_BINARY_DIR}/artefacts)
set_tests_properties(window_end_to_end PROPERTIES TIMEOUT 180 LABELS e2e)
# The display it picks on X11, on Wayland (weston, headless) and on both, and how it fails to.
add_test(NAME display_end_to_end
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/display_e2e.sh $<TARGET_FILE:quillmark>)
set_tests_properties(display_end_to_end PROPERTIES TIMEOUT 120 LABELS e2e)
# Files dragged onto the window from a drag source of our own, as from a file manager, and files
# named on its command line.
add_executable(drag_source e2e/DragSource.cpp)
target_link_libraries(drag_source PRIVATE Qt6::Widgets quillmark_warnings)
add_test(NAME drop_end_to_end
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/drop_e2e.sh $<TARGET_FILE:quillmark>
          $<TARGET_FILE:drag_source>)
set_tests_properties(drop_end_to_end PROPERTIES TIMEOUT 180 LABELS e2e)
# What a screen reader sees of the window and does with it, through AT-SPI, on Wayland.
add_test(NAME accessibility_end_to_end
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/accessibility_e2e.sh $<TARGET_FILE:quillmark>)
set_tests_properties(accessibility_end_to_end PROPERTIES TIMEOUT 120 LABELS e2e)

# Power cuts right after a conversion and in the middle of one, on file systems of the test's
# own; needs root, and mounts file systems, so it never runs beside another test.
add_executable(window_convert durability/WindowConvert.cpp)
target_link_libraries(window_convert PRIVATE unit1_form quillmark_warnings)
add_test(NAME power_cut
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/durability/power_cut_test.sh
          $<TARGET_FILE:quillmark-convert> $<TARGET_FILE:window_convert>)
set_tests_properties(power_cut PROPERTIES
  TIMEOUT 600 LABELS durability SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
# The requests a conversion sends to a user-space file system, which takes no syncfs, through a
# logging pass-through of the test's own; needs root and /dev/fuse, and mounts it.
add_test(NAME fuse_sync
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/durability/fuse_sync_test.sh
          $<TARGET_FILE:quillmark-convert>)
set_tests_properties(fuse_sync PROPERTIES
  TIMEOUT 120 LABELS durability SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# What `cmake --install` and the Debian package put on a system, checked as a desktop reads it.
set(install_tests ${CMAKE_CURRENT_SOURCE_DIR}/install)
add_test(NAME install_layout
  COMMAND ${install_tests}/install_layout_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(install_layout PROPERTIES TIMEOUT 60 LABELS install)
# The Debian changelog and the metainfo's release list made from the release notes.
add_test(NAME release_notes
  COMMAND ${install_tests}/release_notes_test.sh ${PROJECT_SOURCE_DIR}/packaging)
set_tests_properties(release_notes PROPERTIES TIMEOUT 60 LABELS install)
# Installs into the system itself, so it never runs beside another test.
add_test(NAME debian_package
  COMMAND ${install_tests}/debian_package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(debian_package PROPERTIES
  TIMEOUT 300 LABELS install SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# What the window program answers on a terminal (--help, --version) with no display, and the
# files its command line names after "--".
add_test(NAME window_command_line
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/startup/command_line_test.sh $<TARGET_FILE:quillmark>
          ${PROJECT_VERSION})
set_tests_properties(window_command_line PROPERTIES TIMEOUT 120 LABELS e2e)
