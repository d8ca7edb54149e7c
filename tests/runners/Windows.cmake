# Test programs for Windows, run under Wine, with GoogleTest built for Windows. CTest starts each
# program through the emulator the toolchain names, in a private prefix whose wineserver the first
# test starts and the last ends.
include(${PROJECT_SOURCE_DIR}/cmake/GoogleTestSources.cmake)
set(system_test_support support/Windows/TestFiles.cpp)

set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_prefix_script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh)
add_test(NAME wine_start COMMAND ${wine_prefix_script} start ${wine_prefix})
add_test(NAME wine_stop COMMAND ${wine_prefix_script} stop ${wine_prefix})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120 LABELS windows)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60 LABELS windows)

# The whole program is one test: each case would cost a Wine start of its own, and listing them
# would mean running the program under Wine while CTest reads its output.
function(run_test_program name timeout labels)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS windows
    FIXTURES_REQUIRED wine ENVIRONMENT "WINEPREFIX=${wine_prefix}")
endfunction()
