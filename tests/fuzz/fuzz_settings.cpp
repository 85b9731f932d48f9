// Fuzz target: the settings file reader on arbitrary file contents.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "config/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const EngineSettings defaults = settings;
  // The process id in the name keeps fuzzers that run side by side off each other's file.
  static const std::string path = "/tmp/torvane-fuzz-settings-" + std::to_string(getpid()) + ".ini";
  static const bool ready = freopen("/dev/null", "w", stdout) != nullptr;
  (void)ready;
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  // Restored before each read, so values taken from an earlier input do not carry over.
  settings = defaults;
  ReadSettings(path.c_str());
  return 0;
}
