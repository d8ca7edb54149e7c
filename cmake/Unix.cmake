# Linux and other POSIX systems, whose windows are drawn with Qt: what the rooms need before they
# are read. Linux's own file calls where the system has them, the toolkit (for its back end, the
# window's resources, the tests and the benchmarks) and the JSON library the forms are read with.
include(${CMAKE_CURRENT_LIST_DIR}/LinuxFileCalls.cmake)
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
include(${CMAKE_CURRENT_LIST_DIR}/JsonLibrary.cmake)
