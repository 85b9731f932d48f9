// Child processes for the tests, through fork and exec on POSIX systems and through
// CreateProcess on Windows.
#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as an empty string. Binary mode keeps CR LF pairs intact on
// Windows, where FromWindowsLineEnds must see them.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Never negative, so the result can go straight to poll or a wait call as a timeout. Part of a
// millisecond is cut off: 0.9 ms left counts as 0, which callers take as expired.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

#ifdef _WIN32
// The Windows C library writes "\n" as CR LF on a text-mode stream; this undoes that.
// A LF without its CR means a stream in binary mode, which a console shows as a stair
// of lines: with `report` set, it fails the running test.
std::string FromWindowsLineEnds(const std::string& raw, bool report) {
  std::string text;
  text.reserve(raw.size());
  size_t bareLineFeeds = 0;
  for (size_t i = 0; i < raw.size(); i++) {
    // Only a CR directly before a LF is dropped; a lone CR stays. The test for a bare LF looks
    // back in `raw`, because the CR is no longer in `text`: "a\r\nb\n" becomes "a\nb\n" with one
    // bare LF counted.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) bareLineFeeds++;
    text += raw[i];
  }
  if (report && bareLineFeeds > 0)
    ADD_FAILURE() << bareLineFeeds << " line(s) end in LF without CR:\n" << text;
  return text;
}

// One argument as the C library's command-line parser reads it back: in double quotes,
// with the backslashes before a quote doubled and the quote escaped.
std::string QuoteArgument(const std::string& argument) {
  std::string quoted = "\"";
  // Backslashes are held back until the next character shows whether a quote follows. One
  // backslash before a quote gives 2 * 1 + 1 = 3 backslashes and the quote; before any other
  // character it stays single.
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      backslashes++;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote comes next, so trailing backslashes are doubled too; otherwise the last one
  // would escape it and the argument would run on.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = QuoteArgument(program);
  for (const std::string& argument : arguments) line.append(" ").append(QuoteArgument(argument));
  return line;
}

// Starts `program` with the given standard handles (inherited) in `directory` (null: this
// one).
bool StartChild(const std::string& program, const std::vector<std::string>& arguments, HANDLE in,
                HANDLE out, HANDLE err, const char* directory, PROCESS_INFORMATION* child) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Without this flag the three handles below are ignored.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // CreateProcessA takes a writable buffer, hence a local string. With no application name passed,
  // the quoted first word of this line names the program.
  std::string commandLine = CommandLine(program, arguments);
  return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, directory,
                        &startup, child);
}

HANDLE OpenInherited(const std::string& path, bool write) {
  // TRUE makes the handle inheritable; without it the child could not use it as a standard handle.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#else
// The exit code of the child once it has ended, or -1 when it did not end normally; one
// still running at the deadline is killed.
int WaitForExit(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  pid_t ended = 0;
  // waitpid gives 0 while the child runs. It is asked before the clock is looked at, so a child
  // that has already ended is collected even when the deadline has passed.
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && MillisecondsLeft(deadline) > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The second waitpid blocks until the killed child is gone, so no zombie is left and its output
  // files no longer change.
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

}  // namespace

std::string BuildProgram(const std::string& name) {
  const std::filesystem::path engine(TORVANE_BINARY);
  // The engine's extension is carried over, so a name given without one also works where programs
  // end in ".exe".
  return (engine.parent_path() / (name + engine.extension().string())).string();
}

std::string MakeScratchDirectory(const std::string& stem) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path dir =
        temporary / (stem + "-" + std::to_string(random() % 1000000000));
    // create_directory returns false when the directory already exists, and another number is
    // drawn. Other errors throw, so a missing or read-only temporary directory ends the loop.
    if (std::filesystem::create_directory(dir)) return dir.string();
  }
}

void RemoveScratchDirectory(const std::string& directory) {
  std::error_code ignored;
  // Entries get owner permissions before remove_all, since a read-only file on Windows or a
  // read-only directory on POSIX would stop the removal. A directory is changed before the
  // iterator descends into it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(directory, ignored);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const std::string& input, int timeoutSeconds) {
  // Files instead of pipes: the child can write any amount without the test having to read
  // meanwhile. The three names are overwritten in `directory`, which is also the child's working
  // directory.
  const std::string inputPath = directory + "/input";
  const std::string outputPath = directory + "/output";
  const std::string errorsPath = directory + "/errors";
  // The temporary stream is closed at the end of this statement, so the input is complete on disk
  // before the child opens it.
  std::ofstream(inputPath, std::ios::binary) << input;
  // The exit code stays -1 on the paths where the program does not start or is stopped at the
  // timeout.
  ProgramRun run{"", "", -1};
#ifdef _WIN32
  HANDLE in = OpenInherited(inputPath, false);
  HANDLE out = OpenInherited(outputPath, true);
  HANDLE err = OpenInherited(errorsPath, true);
  PROCESS_INFORMATION child{};
  const bool started = StartChild(program, arguments, in, out, err, directory.c_str(), &child);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << " (error " << GetLastError() << ")";
    return run;
  }
  CloseHandle(child.hThread);
  if (WaitForSingleObject(child.hProcess, timeoutSeconds * 1000) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    run.exitCode = static_cast<int>(code);
  } else {
    TerminateProcess(child.hProcess, 1);
    // TerminateProcess returns before the process is gone; the wait lets the output files settle
    // before they are read below.
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  CloseHandle(child.hProcess);
  run.output = FromWindowsLineEnds(ReadWholeFile(outputPath), true);
  run.errors = FromWindowsLineEnds(ReadWholeFile(errorsPath), true);
#else
  const pid_t pid = fork();
  if (pid == 0) {
    // The files are opened before chdir, because a relative `directory` would no longer lead to
    // them afterwards.
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit rather than exit: the forked copy must not flush the test's buffered output or run its
    // exit handlers. The caller sees 127 as the exit code.
    if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << program;
    return run;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  run.exitCode = WaitForExit(pid, deadline);
  run.output = ReadWholeFile(outputPath);
  run.errors = ReadWholeFile(errorsPath);
#endif
  return run;
}

EngineSession::EngineSession(const std::vector<std::string>& arguments) {
  const std::string program = TORVANE_BINARY;
#ifdef _WIN32
  // The child's ends are inherited; the test's own ends are not, so that closing them
  // is the end of the child's input.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childIn = nullptr, childOut = nullptr;
  // An early return leaves started_ false, which makes Send do nothing and Finish return -1; tests
  // check Started() first.
  if (!CreatePipe(&childIn, &toEngine_, &inherit, 0)) return;
  if (!CreatePipe(&fromEngine_, &childOut, &inherit, 0)) return;
  SetHandleInformation(toEngine_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(fromEngine_, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION child{};
  // Standard output and standard error share one pipe, so Output() holds both in the order
  // written.
  started_ = StartChild(program, arguments, childIn, childOut, childOut, nullptr, &child);
  CloseHandle(childIn);
  CloseHandle(childOut);
  if (!started_) return;
  CloseHandle(child.hThread);
  process_ = child.hProcess;
#else
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    // The child must not keep in[1]: holding the write end of its own input, it would never see
    // the end of input when Finish closes the test's end.
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Unless the test drops its copy of out[1], reading would never report the end of the output
  // after the engine exits.
  close(in[0]);
  close(out[1]);
  toEngine_ = in[1];
  fromEngine_ = out[0];
  started_ = pid_ > 0;
  // A write after the engine has gone fails with EPIPE instead of ending the test.
  signal(SIGPIPE, SIG_IGN);
#endif
}

EngineSession::~EngineSession() {
  // Covers a test that left early on a failed assertion: the engine is still ended and collected,
  // with five seconds to go by itself.
  if (started_ && !finished_) Finish(5000);
}

void EngineSession::Send(const std::string& text) {
  if (!started_) return;
#ifdef _WIN32
  DWORD written = 0;
  WriteFile(toEngine_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
#else
  if (write(toEngine_, text.data(), text.size()) < 0) return;
#endif
}

bool EngineSession::ReadSome(int timeoutMs) {
  char buffer[4096];
#ifdef _WIN32
  // Anonymous pipes cannot be waited on: look for waiting bytes every few milliseconds.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(fromEngine_, nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting > 0) break;
    // True on a timeout as well: it means only that the output has not ended. WaitFor and Finish
    // keep their own deadlines.
    if (MillisecondsLeft(deadline) == 0) return true;
    Sleep(2);
  }
  DWORD got = 0;
  if (!ReadFile(fromEngine_, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
  raw_.append(buffer, got);
  // All of raw_ is converted again, so a CR LF split between two reads still becomes one "\n".
  // Bare LFs are reported once, in Finish, not at each read.
  output_ = FromWindowsLineEnds(raw_, false);
#else
  pollfd ready{fromEngine_, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0) return true;
  const ssize_t got = read(fromEngine_, buffer, sizeof buffer);
  // After the engine exits, poll reports the pipe ready and read returns 0, which is the end of
  // the output.
  if (got <= 0) return false;
  output_.append(buffer, static_cast<size_t>(got));
#endif
  return true;
}

bool EngineSession::WaitFor(const std::string& text, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t found = output_.find(text, searchFrom_);
    if (found != std::string::npos) {
      // The match is used up, so the next wait sees only what follows it. Waiting for "\nmove "
      // and then "\n" therefore ends with the whole move line in output_.
      searchFrom_ = found + text.size();
      return true;
    }
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || !ReadSome(left)) return false;
  }
}

int EngineSession::Finish(int timeoutMs) {
  if (!started_ || finished_) return -1;
  // Set before anything is closed, so that the destructor does not finish the session a second
  // time.
  finished_ = true;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int code = -1;
#ifdef _WIN32
  CloseHandle(toEngine_);
  // Reading goes on until the output ends, since an engine blocked on a full pipe could not exit;
  // it also gathers the last lines into Output().
  while (MillisecondsLeft(deadline) > 0 && ReadSome(MillisecondsLeft(deadline))) {
  }
  if (WaitForSingleObject(process_, MillisecondsLeft(deadline)) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    GetExitCodeProcess(process_, &exitCode);
    code = static_cast<int>(exitCode);
  } else {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
  }
  CloseHandle(fromEngine_);
  CloseHandle(process_);
  output_ = FromWindowsLineEnds(raw_, true);
#else
  close(toEngine_);
  while (MillisecondsLeft(deadline) > 0 && ReadSome(MillisecondsLeft(deadline))) {
  }
  // Reading and waiting share one deadline, so an engine that ignores the end of its input is
  // killed here once the time is used up.
  code = WaitForExit(pid_, deadline);
  close(fromEngine_);
#endif
  return code;
}
