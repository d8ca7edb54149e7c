# Test programs on Linux and other POSIX systems, with the system's GoogleTest. Each GoogleTest
# case is a CTest test of its own, in its own process, so that the module state of one cannot
# leak into the next.
find_package(GTest REQUIRED)
include(GoogleTest)
set(system_test_support support/Unix/TestFiles.cpp support/PlainFiles.cpp)

function(run_test_program name timeout labels)
  gtest_discover_tests(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}")
endfunction()
