# The resources as the window program's own Win32 resources. windres, which the toolchain names,
# compiles the resource script into an object file.
enable_language(RC)
set(icons ${CMAKE_CURRENT_SOURCE_DIR}/icons)
set(resources ${CMAKE_CURRENT_SOURCE_DIR})
set(copyright "${QUILLMARK_COPYRIGHT}")
configure_file(windows/Quillmark.rc.in Quillmark.rc @ONLY)
add_library(quillmark_windows_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/Quillmark.rc)
# windres reports no dependencies of its own: without these an edited icon, window definition
# or manifest would not reach the program.
set(resource_files ${resources}/TFORM1.json ${icons}/quillmark-32.ico ${icons}/quillmark-64.ico
  ${icons}/quillmark-document.ico ${resources}/windows/Quillmark.manifest)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/Quillmark.rc PROPERTIES OBJECT_DEPENDS
  "${resource_files}")

# The window program's file name gives its title: Quillmark.exe, "Quillmark".
target_link_libraries(quillmark PRIVATE quillmark_windows_resources)
set_target_properties(quillmark PROPERTIES OUTPUT_NAME Quillmark)
