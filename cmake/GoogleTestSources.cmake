# GoogleTest for a cross build, compiled from its sources with this build's compiler: a library
# built for the host cannot be linked into programs for another system. Debian's googletest
# package puts the sources in /usr/src/googletest; GOOGLETEST_SOURCE_DIR names another place.
find_path(GOOGLETEST_SOURCE_DIR NAMES googletest/CMakeLists.txt googlemock/CMakeLists.txt
  PATHS /usr/src/googletest NO_CMAKE_FIND_ROOT_PATH
  DOC "GoogleTest's source folder, for building it for the target system")
if(NOT GOOGLETEST_SOURCE_DIR)
  message(FATAL_ERROR "GoogleTest's sources were not found: install Debian's googletest package "
    "or set GOOGLETEST_SOURCE_DIR")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
