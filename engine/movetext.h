// The one formatter of move texts ("%c%c%d%c%c%d%c" and the castling texts).
#pragma once

#include "engine/board.h"

// Longest text (force-mode short castling) plus its terminator.
constexpr int kMoveTextSize = 10;

// Writes the text of a move of the current position (not yet played) into
// `text` (at least kMoveTextSize bytes). The caller has set captureSeparator.
void FormatMoveText(const Move& move, char* text);
// Sets captureSeparator by its rule: 'x' for the engine's own moves outside force mode.
void SetCaptureSeparator();
