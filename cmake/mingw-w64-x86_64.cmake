# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The programs link statically, so a torvane.exe needs nothing beside it but the system's
# KERNEL32.dll and msvcrt.dll. Tests run under wine.
#
# This gcc emulates thread-local storage, so the search threads' records are plain globals
# here and the strong search runs one thread (engine/perthread.h): torvane.exe. The
# threads' build, torvane-strong.exe, starts from this file with clang
# (mingw-w64-x86_64-clang.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORVANE_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: GoogleTest needs std::mutex, which gcc 12's win32 model lacks.
set(CMAKE_C_COMPILER ${TORVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TORVANE_MINGW_PREFIX}-windres)
# The host's binutils know no PE objects: archive, strip and list symbols with the cross
# ones.
set(CMAKE_AR ${TORVANE_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TORVANE_MINGW_PREFIX}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${TORVANE_MINGW_PREFIX}-strip CACHE FILEPATH "")
set(CMAKE_NM ${TORVANE_MINGW_PREFIX}-nm CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TORVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into each program instead of DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest, the test discovery and add_test with a target run the programs under wine,
# through a script that keeps one wine server for the whole run.
find_program(TORVANE_WINE wine REQUIRED)
find_program(TORVANE_WINESERVER wineserver REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
