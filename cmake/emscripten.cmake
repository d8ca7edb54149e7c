# The browser build: Debian's emscripten, with its own toolchain file. Its compiler and linker
# run parts of themselves on node, which must find Debian's node modules (acorn and others) when
# the node on PATH is not Debian's own; the launchers give every compile and link that path.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(emscripten_node_path ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${emscripten_node_path} CACHE STRING "")
set(CMAKE_CXX_LINKER_LAUNCHER ${emscripten_node_path} CACHE STRING "")
