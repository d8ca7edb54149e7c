# nlohmann/json, the header-only JSON library Debian ships, as the target quillmark_json for both
# systems. The Windows build must not see the rest of /usr/include (the Linux C library's headers),
# so it gets a folder of its own that holds only the library's headers.
add_library(quillmark_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  find_path(QUILLMARK_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(json_include ${CMAKE_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${json_include})
  file(CREATE_LINK ${QUILLMARK_JSON_HEADERS}/nlohmann ${json_include}/nlohmann SYMBOLIC)
  target_include_directories(quillmark_json SYSTEM INTERFACE ${json_include})
else()
  find_package(nlohmann_json 3.11 REQUIRED)
  target_link_libraries(quillmark_json INTERFACE nlohmann_json::nlohmann_json)
endif()
