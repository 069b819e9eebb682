# The 64-bit twins of the shipped programs, built like the 32-bit ones
# (mingw-i686-win32.cmake) with the win32 thread model.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-x86_64.cmake)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(KV_SHIPPED_TOOLCHAIN "")
