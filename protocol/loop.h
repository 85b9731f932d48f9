// The process's command loop.
#pragma once

// Returns 1 when input ends or the game has ended.
int CommandLoop();
// Reads and acts on one line; returns 1 when input has ended.
int ReadCommand();
