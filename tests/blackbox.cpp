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

EngineRun RunEngine(const std::string& input, const std::vector<std::string>& arguments,
                    const std::string* settingsFile, int timeoutSeconds) {
  char dirTemplate[] = "/tmp/torvane-test-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  std::ofstream(dir + "/input", std::ios::binary) << input;
  if (settingsFile) std::ofstream(dir + "/torvane.ini", std::ios::binary) << *settingsFile;
  std::string command =
      "cd '" + dir + "' && timeout " + std::to_string(timeoutSeconds) + " '" + TORVANE_BINARY + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " < input > output 2> errors";
  const int status = std::system(command.c_str());
  EngineRun run{ReadFile(dir + "/output"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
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
