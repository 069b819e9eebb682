# add_shipped_program(<name> SOURCES <files...> LIBS <targets...>)
#
# Dialnest.exe and Kelvane.exe, the programs users get: Windows GUI
# programs in the top of the build folder. They must start on Windows 2000,
# so they are compiled and linked with the win32 thread model, whose
# run-time library imports nothing newer for what they use, while the test
# programs, which use std::thread and std::mutex, keep the posix model of
# the build's toolchain.
# A toolchain that names a win32-model toolchain in KV_SHIPPED_TOOLCHAIN
# gets both programs from a second build of the same sources with that
# toolchain (the target kv_shipped, in <build>/shipped); here each program
# is then an imported target standing for that build's file, so tests,
# packaging and benchmarks use $<TARGET_FILE:...> and depend on it as
# before. scripts/check-binaries checks what the programs import.
include_guard(GLOBAL)
include(ExternalProject)

set(KV_SHIPPED_OUTPUT_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "Where the shipped programs are written")

if(KV_SHIPPED_TOOLCHAIN AND NOT TARGET kv_shipped)
  # Recursive make shares this build's job slots (-j) with the inner one;
  # the inner build first configures itself again where its CMake files
  # changed, so that a target they add is known.
  if(CMAKE_GENERATOR MATCHES "Make")
    set(build_shipped $(MAKE) -C <BINARY_DIR> cmake_check_build_system
                      COMMAND $(MAKE) -C <BINARY_DIR> kv_shipped_programs)
  else()
    set(build_shipped ${CMAKE_COMMAND} --build <BINARY_DIR> --target kv_shipped_programs)
  endif()
  ExternalProject_Add(kv_shipped
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/shipped
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${KV_SHIPPED_TOOLCHAIN}
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DKV_SHIPPED_OUTPUT_DIR=${CMAKE_BINARY_DIR}
    BUILD_COMMAND ${build_shipped}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/Dialnest.exe ${CMAKE_BINARY_DIR}/Kelvane.exe)
endif()

function(add_shipped_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  if(KV_SHIPPED_TOOLCHAIN)
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/${name}${CMAKE_EXECUTABLE_SUFFIX})
    add_dependencies(${name} kv_shipped)
  else()
    add_executable(${name} WIN32 ${P_SOURCES})
    target_link_libraries(${name} PRIVATE ${P_LIBS})
    # The version resource of the program's .rc reads ProductVersion.h.
    target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/generated)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_SHIPPED_OUTPUT_DIR})
  endif()
endfunction()

# In the build that makes them: the one target the outer build asks for.
function(add_shipped_programs_target)
  if(NOT KV_SHIPPED_TOOLCHAIN)
    add_custom_target(kv_shipped_programs)
    add_dependencies(kv_shipped_programs ${ARGN})
  endif()
endfunction()
