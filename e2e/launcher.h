// launcher.h: the one way the end-to-end tests start a program: an argument
// vector and no shell, the process's surroundings arranged as a case needs
// (directory, environment, limits, standard input and output), a watchdog,
// and the console bytes, exit status and end signal captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace velmora {

// Where the program's standard output goes.
enum class Stdout {
  kFile,        // the file `Setup::stdoutFile`, created or emptied; captured afterwards
  kPipe,        // a pipe that the launcher reads: captured as it comes
  kNullDevice,  // /dev/null: a character device, so the program sees a console
  kFullDevice,  // /dev/full: a character device that takes no byte
  kClosed,      // no standard output at all
  kGonePipe,    // a pipe whose reader has gone before the start
};

enum class Stdin {
  kNullDevice,  // /dev/null
  kClosed,
};

// Resource limits of the started process; 0 leaves a limit as it is.
struct Limits {
  std::uint64_t openFiles = 0;     // descriptors
  std::uint64_t fileSize = 0;      // bytes one file may reach
  std::uint64_t addressSpace = 0;  // bytes of virtual memory
};

struct Setup {
  fs::path dir;  // working directory
  // Changes to the test's own environment: a value sets the variable, no
  // value removes it; a name ending in '*' removes every variable it begins.
  std::map<std::string, std::optional<std::string>> env = {};
  Stdin stdinKind = Stdin::kNullDevice;
  Stdout stdoutKind = Stdout::kPipe;
  fs::path stdoutFile = {};  // with Stdout::kFile
  Limits limits = {};
  int umask = -1;                    // the file-creation mask of the process; -1 keeps the test's
  std::chrono::seconds timeout{30};  // then the watchdog kills the process
};

// What a launched process left: its exit status or signal, and its console.
struct Outcome {
  int status = -1;      // exit status; -1 when the process did not exit
  int signal = 0;       // the signal that ended it, 0 when it exited
  bool hung = false;    // the watchdog ended it
  std::string console;  // standard output, for Stdout::kFile and Stdout::kPipe
  std::string failure;  // why the process could not be started, empty if it was
};

// A started process; Wait() collects it. Destroying a process that was not
// waited for kills it.
class Process {
 public:
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept;
  ~Process();

  // Reads standard output (Stdout::kPipe) until `text` has come, the process
  // ends or the deadline passes; true when it came.
  bool AwaitOutput(std::string_view text);
  Outcome Wait();

 private:
  friend Process Start(const fs::path&, const std::vector<std::string>&, const Setup&);
  Process() = default;
  void Drain(int waitMs);

  pid_t pid = -1;
  int outFd = -1;
  Setup setup;
  std::chrono::steady_clock::time_point deadline;
  Outcome outcome;
};

// Starts `program` (a path, or a name looked up in PATH) with `args` after
// its own name.
Process Start(const fs::path& program, const std::vector<std::string>& args, const Setup& setup);

// Starts the program and waits for it.
Outcome Launch(const fs::path& program, const std::vector<std::string>& args, const Setup& setup);

}  // namespace velmora
