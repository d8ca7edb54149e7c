# The calls of Linux's own that the Unix streams use where the system has them, each with a
# fallback for any other POSIX system. Sets QUILLMARK_LINUX_FILE_CALLS to one definition a call,
# QUILLMARK_HAVE_<CALL>=1 or 0, for the streams and for the tests whose subject is such a call.
#
# With QUILLMARK_LINUX_CALLS off every one counts as missing, so that the fallbacks can be built
# and tested on Linux as another system would run them.
option(QUILLMARK_LINUX_CALLS "Use Linux's own file calls where the system has them" ON)

if(QUILLMARK_LINUX_CALLS)
  include(CheckCXXSymbolExists)
  include(CheckIncludeFileCXX)
  # A file with no name until it is complete, so that nothing is left if the program is killed.
  check_cxx_symbol_exists(O_TMPFILE fcntl.h QUILLMARK_HAVE_O_TMPFILE)
  # Renames that exchange two names, or that never replace one, each in one step.
  check_cxx_symbol_exists(renameat2 cstdio quillmark_renameat2)
  check_cxx_symbol_exists(RENAME_EXCHANGE cstdio quillmark_rename_exchange)
  check_cxx_symbol_exists(RENAME_NOREPLACE cstdio quillmark_rename_noreplace)
  # The type of a file system, by which a local disk is told from a network file system.
  check_include_file_cxx(linux/magic.h quillmark_linux_magic_h)
  check_cxx_symbol_exists(fstatfs sys/vfs.h quillmark_fstatfs)
  # Sending a written range on to the disk early, and syncing a whole file system at once.
  check_cxx_symbol_exists(sync_file_range fcntl.h QUILLMARK_HAVE_SYNC_FILE_RANGE)
  check_cxx_symbol_exists(syncfs unistd.h QUILLMARK_HAVE_SYNCFS)
  if(quillmark_renameat2 AND quillmark_rename_exchange AND quillmark_rename_noreplace)
    set(QUILLMARK_HAVE_RENAMEAT2 ON)
  endif()
  if(quillmark_linux_magic_h AND quillmark_fstatfs)
    set(QUILLMARK_HAVE_FILE_SYSTEM_MAGIC ON)
  endif()
endif()

set(QUILLMARK_LINUX_FILE_CALLS)
set(missing_calls)
foreach(call O_TMPFILE RENAMEAT2 FILE_SYSTEM_MAGIC SYNC_FILE_RANGE SYNCFS)
  # The option is looked at again: checks made while it was on stay in the cache.
  if(QUILLMARK_LINUX_CALLS AND QUILLMARK_HAVE_${call})
    list(APPEND QUILLMARK_LINUX_FILE_CALLS QUILLMARK_HAVE_${call}=1)
  else()
    list(APPEND QUILLMARK_LINUX_FILE_CALLS QUILLMARK_HAVE_${call}=0)
    list(APPEND missing_calls ${call})
  endif()
endforeach()
if(missing_calls)
  list(JOIN missing_calls ", " missing_calls)
  message(STATUS "File streams fall back where these are missing: ${missing_calls}")
endif()
