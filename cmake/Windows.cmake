# Windows, whose windows are drawn with Win32 itself: what the rooms need before they are read.

# The wide (UTF-16) calls by default, Windows 10's declarations; nothing older is called without a
# fallback.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# Programs go in one folder, as they are installed, so that each finds the others.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
include(${CMAKE_CURRENT_LIST_DIR}/JsonLibrary.cmake)
