// Child processes for the tests: the programs of the build run on a script, or kept
// running while a test talks to them line by line as a GUI does; POSIX and Windows alike.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  std::string output;  // standard output, its lines ending in "\n"
  std::string errors;  // standard error, likewise
  int exitCode;        // -1 when the program was killed or did not end in time
};

// Runs `program` with `arguments` in `directory`, `input` on its standard input, and
// waits at most `timeoutSeconds` for it to end. On Windows every line the program writes
// must end in CR LF (a bare LF fails the running test); they come back as "\n".
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const std::string& input,
                      int timeoutSeconds = 60);

// The path of the build's program `name` ("torvane-perft"), beside the engine binary.
std::string BuildProgram(const std::string& name);

// A new empty directory in the system's temporary directory, its name starting `stem`.
std::string MakeScratchDirectory(const std::string& stem);
// Removes `directory` and what it holds, read-only entries included.
void RemoveScratchDirectory(const std::string& directory);

// The engine binary kept running on pipes: lines go in one at a time and the test waits
// for what comes out, with standard input left open as a GUI leaves it.
class EngineSession {
 public:
  explicit EngineSession(const std::vector<std::string>& arguments = {});
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  bool Started() const { return started_; }
  // Writes `text` to the engine's standard input as it is.
  void Send(const std::string& text);
  // Reads until the output since the last match contains `text`, for at most
  // `timeoutMs`; true when it came. The output read so far stays in Output().
  bool WaitFor(const std::string& text, int timeoutMs);
  // Closes standard input and waits for the exit; its code, or -1 after `timeoutMs`.
  int Finish(int timeoutMs);
  const std::string& Output() const { return output_; }

 private:
  // Reads what is waiting on the pipe, waiting at most `timeoutMs` for anything;
  // false at the end of the output.
  bool ReadSome(int timeoutMs);

  bool started_ = false;
  bool finished_ = false;
  std::string output_;
  size_t searchFrom_ = 0;
#ifdef _WIN32
  std::string raw_;  // as read, CR LF line ends and all
  void* process_ = nullptr;
  void* toEngine_ = nullptr;
  void* fromEngine_ = nullptr;
#else
  int pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
#endif
};
