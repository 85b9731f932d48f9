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
#define TORVANE_PER_THREAD constinit thread_local
constexpr int kMostSearchThreads = 256;
#endif
