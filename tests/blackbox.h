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

// The output split into lines (without their newlines).
std::vector<std::string> Lines(const std::string& output);
// True when `output` contains `text`.
bool Contains(const std::string& output, const std::string& text);
