// Running the real engine binary on a script of input lines, in a scratch directory.
#pragma once

#include <string>
#include <vector>

struct EngineRun {
  std::string output;  // everything written to standard output
  int exitCode;
};

// Runs build/torvane with `input` on standard input in a fresh directory. When
// `settingsFile` is given it is written there as torvane.ini first.
EngineRun RunEngine(const std::string& input, const std::vector<std::string>& arguments = {},
                    const std::string* settingsFile = nullptr, int timeoutSeconds = 60);

// A line a GUI sent, with the time it sent it (seconds since the engine started).
struct TimedLine {
  double at;
  std::string text;
};
// Reads a recorded session: lines of "SECONDS<TAB>TEXT"; lines starting with # are notes.
std::vector<TimedLine> ReadSession(const std::string& path);
// Runs the engine as RunEngine does, feeding it `lines` at their times; a pause longer
// than `longestPause` seconds is cut to it. Standard input ends after the last line.
EngineRun ReplayToEngine(const std::vector<TimedLine>& lines, double longestPause,
                         int timeoutSeconds = 60, const std::vector<std::string>& arguments = {});

// The output split into lines (without their newlines).
std::vector<std::string> Lines(const std::string& output);
// True when `output` contains `text`.
bool Contains(const std::string& output, const std::string& text);
