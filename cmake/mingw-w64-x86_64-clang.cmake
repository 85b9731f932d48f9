# Cross build for 64-bit Windows with clang targeting MinGW-w64, over Debian's MinGW-w64
# headers, C runtime and binutils and the libstdc++ of its gcc (g++-mingw-w64-x86-64-posix).
# The windows-strong preset builds torvane-strong.exe with it.
#
# Why clang: its thread_local is Windows' native thread-local storage (the thread's block
# found through %gs and _tls_index, a few loads), where MinGW's gcc emulates it with a call
# at every access. With it the search threads' records are thread-local
# (engine/perthread.h) and the strong search runs as many threads as on Linux. torvane.exe
# stays with gcc and plain globals: clang's thread-local records cost the default mode
# about a tenth of its speed (see the README's figures).
#
# Everything else is as in the gcc toolchain: static programs that need only the system's
# DLLs, the cross binutils, the tests under wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TORVANE_MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TORVANE_MINGW_PREFIX})
# The MinGW tree as the root: without it clang also searches the host's /usr/include and
# /usr/lib after the MinGW ones.
set(CMAKE_SYSROOT /usr/${TORVANE_MINGW_PREFIX})

# clang does not find the C++ library of Debian's MinGW gcc by itself (it sits in a
# directory named after the thread model, 12-posix): ask that gcc where it is. The posix
# thread model's, as for the gcc build: GoogleTest needs std::mutex.
execute_process(
  COMMAND ${TORVANE_MINGW_PREFIX}-g++-posix -print-file-name=libstdc++.a
  OUTPUT_VARIABLE TORVANE_MINGW_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(TORVANE_MINGW_GCC_DIR ${TORVANE_MINGW_LIBSTDCXX} DIRECTORY)
if(NOT IS_DIRECTORY ${TORVANE_MINGW_GCC_DIR}/include/c++)
  message(FATAL_ERROR "No libstdc++ headers in ${TORVANE_MINGW_GCC_DIR}/include/c++: "
                      "install g++-mingw-w64-x86-64-posix")
endif()
set(TORVANE_MINGW_CXX_HEADERS ${TORVANE_MINGW_GCC_DIR}/include/c++)
# In place of the C++ library headers clang would look for, in gcc's order.
set(CMAKE_CXX_FLAGS_INIT "-stdlib++-isystem ${TORVANE_MINGW_CXX_HEADERS} \
-stdlib++-isystem ${TORVANE_MINGW_CXX_HEADERS}/${TORVANE_MINGW_PREFIX} \
-stdlib++-isystem ${TORVANE_MINGW_CXX_HEADERS}/backward")
# -pthread puts winpthread among the libraries clang links last, after libstdc++, whose
# std::thread needs it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -pthread -L${TORVANE_MINGW_GCC_DIR}")

# The links go through a filter that drops one harmless warning of GNU ld (see the script).
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/mingw-link-filter)
