// `torvane bench [depth]`: the strong bench run by the engine binary itself, for testing
// frameworks that build an engine and read its node count and speed from one line.
#pragma once

// Whether the command line asks for the bench: `bench` as the first argument.
bool IsBenchCommand(int argc, char** argv);
// Runs the strong bench to the depth given after `bench` (the bench's own without one),
// prints a line a position and as the last line `N nodes M nps`, and returns the
// process's exit status (1 for a bad depth).
int RunBenchCommand(int argc, char** argv);
