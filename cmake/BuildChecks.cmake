# Compiler warnings and sanitizers for the project's own code.
#
# Warnings sit on an interface target that each of our targets links privately, so that they never
# reach code we only include (Qt, GoogleTest). CI turns them into errors; a developer's build only
# shows them.
option(QUILLMARK_WERROR "Treat compiler warnings as errors" OFF)
add_library(quillmark_warnings INTERFACE)
target_compile_options(quillmark_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-qual
  -Woverloaded-virtual -Wimplicit-fallthrough
  $<$<BOOL:${QUILLMARK_WERROR}>:-Werror>)

# Sanitizers apply to every object and link, so that instrumented and uninstrumented code never
# mix within one program. "address;undefined" or "thread"; no recovery, so a finding fails the test.
set(QUILLMARK_SANITIZE "" CACHE STRING "Sanitizers to build with: address;undefined, or thread")
if(QUILLMARK_SANITIZE)
  list(JOIN QUILLMARK_SANITIZE "," sanitizers)
  add_compile_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${sanitizers})
endif()

# The hardening Debian builds its own packages with (dpkg-buildflags): checked string and memory
# calls, stack protection, and read-only relocations. Left out of sanitizer builds, which check
# more, and of unoptimised ones, where the checked calls do not exist.
option(QUILLMARK_HARDENING "Build with Debian's hardening flags" ON)
if(QUILLMARK_HARDENING AND WIN32)
  # Windows' own: address-space randomisation (64-bit) and no execution from data pages.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
elseif(QUILLMARK_HARDENING AND NOT QUILLMARK_SANITIZE)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
