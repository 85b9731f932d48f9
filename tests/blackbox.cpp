// Black-box runs of the engine binary in scratch directories.
#include "blackbox.h"

#include <fstream>
#include <sstream>

#include "process.h"

EngineRun RunEngine(const std::string& input, const std::vector<std::string>& arguments,
                    const std::string* settingsFile, int timeoutSeconds) {
  const std::string dir = MakeScratchDirectory("torvane-test");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the engine starts. An empty string still creates an empty file; only a null pointer
  // leaves the directory without one.
  if (settingsFile) std::ofstream(dir + "/torvane.ini", std::ios::binary) << *settingsFile;
  const ProgramRun run = RunProgram(TORVANE_BINARY, arguments, dir, input, timeoutSeconds);
  RemoveScratchDirectory(dir);
  return EngineRun{run.output, run.exitCode};
}

std::vector<TimedLine> ReadSession(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<TimedLine> lines;
  for (std::string line; std::getline(file, line);) {
    const size_t tab = line.find('\t');
    // Blank lines and lines without a tab are dropped like notes. In the rest, the text before the
    // first tab must start with a number, or std::stod throws; later tabs stay in the text.
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    lines.push_back({std::stod(line.substr(0, tab)), line.substr(tab + 1)});
  }
  return lines;
}

EngineRun ReplayToEngine(const std::vector<TimedLine>& lines, double longestPause,
                         int timeoutSeconds, const std::vector<std::string>& arguments) {
  EngineSession session(arguments);
  double previous = 0;
  for (const TimedLine& line : lines) {
    // Pauses come from the recorded times, and `previous` keeps the uncut time, so a cut does not
    // carry over. Times 0, 2 and 30 with a longest pause of 5 give pauses of 0, 2 and 5 seconds.
    double pause = line.at - previous;
    if (pause > longestPause) pause = longestPause;
    // Waiting for a text that never comes reads the output meanwhile, so that a full pipe
    // never holds the engine up.
    if (pause > 0.0005) session.WaitFor("\n\x01\n", static_cast<int>(pause * 1000));
    previous = line.at;
    session.Send(line.text + "\n");
  }
  const int exitCode = session.Finish(timeoutSeconds * 1000);
  return EngineRun{session.Output(), exitCode};
}

std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  // A final newline adds no empty line, but blank lines inside count: "a\n\nb\n" gives "a", "" and
  // "b".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}
