// Black-box runs of the engine binary in scratch directories.
#include "blackbox.h"

#include <fstream>
#include <sstream>

#include "process.h"

EngineRun RunEngine(const std::string& input, const std::vector<std::string>& arguments,
                    const std::string* settingsFile, int timeoutSeconds) {
  const std::string dir = MakeScratchDirectory("torvane-test");
  if (settingsFile) std::ofstream(dir + "/torvane.ini", std::ios::binary) << *settingsFile;
  const ProgramRun run = RunProgram(TORVANE_BINARY, arguments, dir, input, timeoutSeconds);
  RemoveScratchDirectory(dir);
  return EngineRun{run.output, run.exitCode};
}

std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}
