// The board diagram.
#pragma once

// The state line (side, en-passant square, rights, material and sums, key) and the board.
void PrintBoard();
