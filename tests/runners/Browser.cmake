# Test programs for the browser's build, run under node as one test each, with GoogleTest built
# with emscripten. Real files through node: the tests make them, the streams' browser back end
# reads and writes them through the table that web/NodeFiles.js fills.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
include(${PROJECT_SOURCE_DIR}/cmake/GoogleTestSources.cmake)
set(system_test_support support/Browser/TestFiles.cpp support/PlainFiles.cpp)
find_program(NODE node REQUIRED)

function(run_test_program name timeout labels)
  set(node_files ${PROJECT_SOURCE_DIR}/tests/web/NodeFiles.js)
  target_link_options(${name} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH
    -sEXIT_RUNTIME=1 "SHELL:--pre-js ${node_files}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${node_files})
  # emscripten 3.1.6's output fetches its wasm file where node has fetch, which reads no paths.
  add_test(NAME ${name} COMMAND ${NODE} --no-experimental-fetch $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}")
endfunction()
