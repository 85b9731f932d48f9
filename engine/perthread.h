// Storage of the records of which each search thread keeps a copy of its own (the
// position and its history, the generator's and the search's working records).
#pragma once

// Where the toolchain gives native thread-local storage, a thread-local record is reached
// as cheaply as a global (an offset from the thread pointer, fixed at link time). MinGW's
// gcc emulates it with a call at every access, which slows the default search down (see
// the README's figures); there the records stay plain globals, and the strong search runs
// one thread.
#if defined(_WIN32)
#define TORVANE_PER_THREAD
constexpr int kMostSearchThreads = 1;
#else
// Every program links the engine statically: its thread-local records are the program's
// own, reached at a fixed offset from the thread pointer (the local-exec model).
#define TORVANE_PER_THREAD __attribute__((tls_model("local-exec"))) constinit thread_local
constexpr int kMostSearchThreads = 256;
#endif
