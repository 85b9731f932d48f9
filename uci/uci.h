// The UCI front end: the engine as a UCI engine, for the rest of the process, after the
// first command was `uci`.
#pragma once

#include <cstdio>
#include <string>

// The engine's name under UCI: the strong search is its default there.
constexpr const char* kUciName = "Torvane " TORVANE_VERSION " QT strong";

// Answers the `uci` already read (identity, options, uciok) and then carries out the
// commands read from `in` until quit or the end of input. Returns the process's exit code.
int RunUci(FILE* in);
// Every record of the UCI front end back to the state of a process that has read nothing
// (a harness that runs many sessions in one process).
void ResetUci(FILE* in);
// Carries out one command line; returns false after quit.
bool UciCommand(const std::string& line);
