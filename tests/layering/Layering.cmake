# The layering, checked from the folders themselves, in every build (Linux, Windows and the web):
# every header under a library's include/ is public and must be reachable under its prefixed
# name; every other header is private to its library and must not be; and a library reaches only
# the libraries below it, the ones it links. The program's modules must not reach the toolkit.
# Each probe is a small object library outside the default build, compiled by its test.

# The program's libraries, each with its folder, lowest first.
set(layered_libraries
  platform_errors platform/errors
  platform_text platform/text
  platform_streams platform/streams
  platform_process platform/process
  platform_widgets platform/widgets
  unit1_conversion conversion
  unit1_form window
  quillmark_web_entry web/module)
set(layering_folder ${CMAKE_CURRENT_LIST_DIR})

# add_layering_probe(NAME HEADER LIBRARY... [NOT_FOUND FILE]): a test that compiles a file
# including HEADER, linked to the libraries. Without NOT_FOUND it must compile; with it, it must
# fail saying that FILE is not found (as GCC or Clang says it), so that a probe failing for any
# other reason fails.
function(add_layering_probe name header)
  cmake_parse_arguments(ARG "" "NOT_FOUND" "LIBRARIES" ${ARGN})
  add_library(${name}_probe OBJECT EXCLUDE_FROM_ALL ${layering_folder}/Probe.cpp)
  target_link_libraries(${name}_probe PRIVATE ${ARG_LIBRARIES})
  target_compile_definitions(${name}_probe PRIVATE PROBE_HEADER=${header})
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name}_probe)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS layering)
  if(ARG_NOT_FOUND)
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION
      "${ARG_NOT_FOUND}(: No such file or directory|' file not found)")
  endif()
endfunction()

set(present_libraries)
set(public_includes)
set(private_headers)
while(layered_libraries)
  list(POP_FRONT layered_libraries library folder)
  if(NOT TARGET ${library})
    continue() # a library this system does not build
  endif()
  list(APPEND present_libraries ${library})
  set(root ${PROJECT_SOURCE_DIR}/${folder})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*.h)
  get_target_property(sources ${library} SOURCES)
  set(first_public_${library})
  foreach(header ${headers})
    set(compiled_here TRUE)
    if(header MATCHES "^([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL "include")
      set(subfolder ${CMAKE_MATCH_1})
      if(NOT sources MATCHES "(^|;|/)${subfolder}/")
        set(compiled_here FALSE)
      endif()
    endif()
    if(header MATCHES "^include/(.*)$")
      set(included ${CMAKE_MATCH_1})
      string(APPEND public_includes "#include \"${included}\"\n")
      if(NOT first_public_${library})
        set(first_public_${library} ${included})
      endif()
    elseif(NOT compiled_here)
      # Another system's back end (Windows/ on Linux, Browser/ on Windows): this build compiles
      # nothing from its folder, so no probe here could fail.
    else()
      get_filename_component(name ${header} NAME)
      list(APPEND private_headers ${name})
    endif()
  endforeach()
endwhile()

# Every public header, from the top of the program.
configure_file(${layering_folder}/PublicHeaders.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/PublicHeaders.cpp @ONLY)
add_library(public_headers_probe OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_BINARY_DIR}/PublicHeaders.cpp)
target_link_libraries(public_headers_probe PRIVATE ${present_libraries})
add_test(NAME public_headers_are_reachable
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target public_headers_probe)
set_tests_properties(public_headers_are_reachable PROPERTIES TIMEOUT 120 LABELS layering)

# No private header, by its bare name, from the top of the program.
list(REMOVE_DUPLICATES private_headers)
foreach(header ${private_headers})
  string(MAKE_C_IDENTIFIER "${header}_stays_private" name)
  add_layering_probe(${name} "\"${header}\"" LIBRARIES ${present_libraries}
    NOT_FOUND "${header}")
endforeach()

# A library reaches no library above it, nor beside it unless it links it: what it links itself,
# and what those show their users (a library linked privately below passes nothing on).
function(linked_closure target out)
  set(seen)
  set(pending ${target})
  set(property LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} ${property})
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    set(property INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      if(link IN_LIST present_libraries AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
foreach(library ${present_libraries})
  linked_closure(${library} below)
  foreach(other ${present_libraries})
    if(other STREQUAL library OR other IN_LIST below OR NOT first_public_${other})
      continue()
    endif()
    get_filename_component(name ${first_public_${other}} NAME)
    add_layering_probe(${library}_does_not_reach_${other} "\"${first_public_${other}}\""
      LIBRARIES ${library} NOT_FOUND "${name}")
  endforeach()
endforeach()

# The program's modules reach the toolkit only through the platform's widgets. (On Windows the
# toolkit is the system's own API, whose headers every compiler for it finds: there the back
# end's own headers above are what stays out of reach. The web page has no toolkit.)
if(TARGET Qt6::Widgets)
  foreach(module unit1_conversion unit1_form)
    add_layering_probe(${module}_does_not_reach_the_toolkit "<QWidget>" LIBRARIES ${module}
      NOT_FOUND QWidget)
  endforeach()
endif()
