# add_windows_dll(<target> DEF <file.def> SOURCES <files...>)
#
# A DLL of the Windows builds, named <target>.dll, that exports exactly the
# names its .def file lists, as written there, in the 32-bit build as in the
# 64-bit one. Without the .def and --kill-at the 32-bit build exports each
# stdcall function decorated (Name@12) and GetProcAddress with the plain
# name finds nothing. The .def lists the names the DLL's callers look up,
# undecorated; --enable-stdcall-fixup binds each to its decorated symbol.
#
# Every DLL the build makes goes through here: the target is recorded in
# <build>/dll-exports/, and scripts/check-binaries compares the built DLL's
# export table with its .def (and fails on a DLL it has no record of).
include_guard(GLOBAL)

function(add_windows_dll name)
  cmake_parse_arguments(D "" "DEF" "SOURCES" ${ARGN})
  if(NOT D_DEF OR NOT D_SOURCES)
    message(FATAL_ERROR "add_windows_dll(${name}): DEF and SOURCES are required")
  endif()
  get_filename_component(def "${D_DEF}" ABSOLUTE)
  add_library(${name} SHARED ${D_SOURCES} ${def})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_options(${name} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/dll-exports/${name}.txt"
       CONTENT "$<TARGET_FILE:${name}>\n${def}\n")
endfunction()
