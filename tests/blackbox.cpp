// Black-box runs of the engine binary through the shell, in scratch directories.
#include "blackbox.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

static std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the engine in `dir` with the shell command `feed` piped or redirected into it
// (`< input` or `sh feed.sh |` style), then collects its output and removes `dir`.
static EngineRun RunIn(const std::string& dir, const std::string& feedPrefix,
                       const std::string& feedSuffix, const std::vector<std::string>& arguments,
                       int timeoutSeconds) {
  std::string command = "cd '" + dir + "' && " + feedPrefix + "timeout " +
                        std::to_string(timeoutSeconds) + " '" + TORVANE_BINARY + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += feedSuffix + " > output 2> errors";
  const int status = std::system(command.c_str());
  EngineRun run{ReadFile(dir + "/output"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
}

static std::string ScratchDirectory() {
  char dirTemplate[] = "/tmp/torvane-test-XXXXXX";
  return mkdtemp(dirTemplate);
}

EngineRun RunEngine(const std::string& input, const std::vector<std::string>& arguments,
                    const std::string* settingsFile, int timeoutSeconds) {
  const std::string dir = ScratchDirectory();
  std::ofstream(dir + "/input", std::ios::binary) << input;
  if (settingsFile) std::ofstream(dir + "/torvane.ini", std::ios::binary) << *settingsFile;
  return RunIn(dir, "", " < input", arguments, timeoutSeconds);
}

std::vector<TimedLine> ReadSession(const std::string& path) {
  std::vector<TimedLine> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    lines.push_back({std::stod(line.substr(0, tab)), line.substr(tab + 1)});
  }
  return lines;
}

EngineRun ReplayToEngine(const std::vector<TimedLine>& lines, double longestPause,
                         int timeoutSeconds) {
  const std::string dir = ScratchDirectory();
  // A shell script that writes each line at its time: sleeps, and printf with the
  // line in single quotes (a quote inside it closed, escaped and reopened).
  std::ofstream feed(dir + "/feed.sh", std::ios::binary);
  double previous = 0;
  for (const TimedLine& line : lines) {
    double pause = line.at - previous;
    if (pause > longestPause) pause = longestPause;
    if (pause > 0.0005) feed << "sleep " << pause << "\n";
    previous = line.at;
    std::string quoted;
    for (const char c : line.text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    feed << "printf '%s\\n' '" << quoted << "'\n";
  }
  feed.close();
  return RunIn(dir, "sh feed.sh | ", "", {}, timeoutSeconds);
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
