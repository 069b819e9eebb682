# The shipped 32-bit programs: the compilers of the win32 thread model. The
# posix model links libwinpthread, which imports GetTickCount64 (Vista) and
# the vectored exception handler functions (XP), and Windows 2000 refuses to
# start a program that imports them. The test programs keep the posix model
# (mingw-i686.cmake), whose std::thread and std::mutex they use.
# This model's own run-time library reaches past Windows 2000 in one corner:
# a thread_local object with a destructor imports GetModuleHandleExW (XP).
# scripts/check-binaries fails a shipped program that ever does.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(KV_SHIPPED_TOOLCHAIN "")
