// Setting a position up from FEN through the set-up primitives (tests and tools; not a protocol
// command).
#pragma once

#include <cstddef>

// Sets up the position of `fen` (keys drawn afresh, castling rights and en-passant
// square checked against the board). Returns false with a one-line reason in
// `error` when the text is not a sound position; the board is then undefined.
bool SetupFromFen(const char* fen, char* error, size_t errorSize);
