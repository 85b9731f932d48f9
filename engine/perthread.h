// Storage of the records of which each search thread keeps a copy of its own (the
// position and its history, the generator's and the search's working records).
#pragma once

// Where the toolchain gives native thread-local storage, a thread-local record is reached
// in a few instructions and no call: on Linux at an offset from the thread pointer fixed
// at link time, on Windows with clang in the thread's block found through %gs and
// _tls_index (the build of torvane-strong.exe; its native_tls test checks that no
// emulation crept in). MinGW's gcc emulates it with a call at every access, which slows
// the default search down (see the README's figures): torvane.exe is built with it, and
// there the records stay plain globals and the strong search runs one thread.
#if defined(_WIN32) && !defined(__clang__)
#define TORVANE_PER_THREAD
constexpr int kMostSearchThreads = 1;
#elif defined(_WIN32)
#define TORVANE_PER_THREAD constinit thread_local
constexpr int kMostSearchThreads = 256;
#else
// Every program links the engine statically: its thread-local records are the program's
// own, reached at a fixed offset from the thread pointer (the local-exec model).
#define TORVANE_PER_THREAD __attribute__((tls_model("local-exec"))) constinit thread_local
constexpr int kMostSearchThreads = 256;
#endif
