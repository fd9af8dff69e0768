// launcher.cpp: fork and execve with the surroundings a case asks for, and a
// watchdog. Everything the child needs is prepared before the fork, since a
// test process with threads may only make async-signal-safe calls after it.
#include "launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace velmora {

namespace {

std::vector<std::string> Environment(const Setup& setup) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& [key, value] : setup.env) {
      const bool prefix = !key.empty() && key.back() == '*';
      if (prefix ? name.rfind(key.substr(0, key.size() - 1), 0) == 0 : name == key) changed = true;
    }
    if (!changed) env.push_back(entry);
  }
  for (const auto& [key, value] : setup.env) {
    if (value && key.back() != '*') env.push_back(key + "=" + *value);
  }
  return env;
}

fs::path FindProgram(const fs::path& program) {
  if (program.has_parent_path()) return program;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(at, colon - at)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = colon + 1;
  }
  return program;
}

void SetLimit(int resource, std::uint64_t value) {
  if (value == 0) return;
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  ::setrlimit(resource, &limit);
}

// In the child: report why the start failed through `errorFd`, then end.
[[noreturn]] void ChildFails(int errorFd, int step) {
  const int report[2] = {step, errno};
  const ssize_t ignored = ::write(errorFd, report, sizeof report);
  (void)ignored;
  ::_exit(127);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What the child half needs, all made before the fork, so that the child
// allocates nothing between fork and exec.
struct ChildPlan {
  const Setup& setup;
  char* const* argv;
  char* const* envp;
  const char* dir;
  const char* stdoutFile;
  int outPipe;  // the write end of the standard output pipe, or -1
  int errorFd;  // the write end of the error pipe
};

// The child half of a start: its own process group, default signals, the
// directory, standard input and output, limits and mask as the setup says,
// then the program. Never returns; a step that fails is reported through
// the error pipe.
[[noreturn]] void BecomeProgram(const ChildPlan& plan) {
  const Setup& setup = plan.setup;
  // Its own process group, so that the watchdog ends whatever it starts.
  ::setpgid(0, 0);
  struct sigaction dflt {};
  dflt.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dflt, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(plan.dir) != 0) ChildFails(plan.errorFd, 1);

  if (setup.stdinKind == Stdin::kNullDevice) {
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::dup2(in, 0) < 0) ChildFails(plan.errorFd, 2);
  } else {
    ::close(0);
  }
  int out = -1;
  switch (setup.stdoutKind) {
    case Stdout::kFile:
      out = ::open(plan.stdoutFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      break;
    case Stdout::kPipe:
    case Stdout::kGonePipe:
      out = plan.outPipe;
      break;
    case Stdout::kNullDevice:
      out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      break;
    case Stdout::kFullDevice:
      out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case Stdout::kClosed:
      ::close(1);
      break;
  }
  if (setup.stdoutKind != Stdout::kClosed && (out < 0 || ::dup2(out, 1) < 0)) {
    ChildFails(plan.errorFd, 3);
  }
  // Only the three standard descriptors go over, so that a descriptor
  // limit counts the program's own files alone.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != plan.errorFd) ::close(fd);
  }
  if (setup.umask >= 0) ::umask(static_cast<mode_t>(setup.umask));
  SetLimit(RLIMIT_NOFILE, setup.limits.openFiles);
  SetLimit(RLIMIT_FSIZE, setup.limits.fileSize);
  SetLimit(RLIMIT_AS, setup.limits.addressSpace);
  ::execve(plan.argv[0], plan.argv, plan.envp);
  ChildFails(plan.errorFd, 4);
}

// The parent half's look at the error pipe: empty when the child reached
// the program, otherwise the step that failed and why.
std::string StartFailure(int errorRead, const fs::path& executable) {
  int report[2] = {0, 0};
  ssize_t got;
  do {
    got = ::read(errorRead, report, sizeof report);
  } while (got < 0 && errno == EINTR);
  ::close(errorRead);
  if (got != static_cast<ssize_t>(sizeof report)) return {};
  static const char* const kSteps[] = {"", "chdir", "standard input", "standard output", "execve"};
  return std::string(kSteps[report[0]]) + " of " + executable.string() +
         " failed: " + std::strerror(report[1]);
}

}  // namespace

Process Start(const fs::path& program, const std::vector<std::string>& args, const Setup& setup) {
  Process process;
  process.setup = setup;
  process.deadline = std::chrono::steady_clock::now() + setup.timeout;

  const fs::path executable = FindProgram(program);
  std::vector<std::string> argStrings{executable.string()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = Environment(setup);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string dir = setup.dir.string();
  const std::string stdoutFile = setup.stdoutFile.string();

  int outPipe[2] = {-1, -1};
  if (setup.stdoutKind == Stdout::kPipe || setup.stdoutKind == Stdout::kGonePipe) {
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
      process.outcome.failure = "pipe: " + std::string(std::strerror(errno));
      return process;
    }
  }
  if (setup.stdoutKind == Stdout::kGonePipe) {
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    process.outcome.failure = "pipe: " + std::string(std::strerror(errno));
    return process;
  }

  const ChildPlan plan{.setup = setup,
                       .argv = argv.data(),
                       .envp = envp.data(),
                       .dir = dir.c_str(),
                       .stdoutFile = stdoutFile.c_str(),
                       .outPipe = outPipe[1],
                       .errorFd = errorPipe[1]};
  const pid_t pid = ::fork();
  if (pid == 0) BecomeProgram(plan);

  ::close(errorPipe[1]);
  if (outPipe[1] >= 0) ::close(outPipe[1]);
  if (pid < 0) {
    process.outcome.failure = "fork: " + std::string(std::strerror(errno));
    ::close(errorPipe[0]);
    if (outPipe[0] >= 0) ::close(outPipe[0]);
    return process;
  }
  process.outcome.failure = StartFailure(errorPipe[0], executable);
  process.pid = pid;
  process.outFd = outPipe[0];
  if (process.outFd >= 0) ::fcntl(process.outFd, F_SETFL, O_NONBLOCK);
  return process;
}

Process::Process(Process&& other) noexcept
    : pid(other.pid),
      outFd(other.outFd),
      setup(std::move(other.setup)),
      deadline(other.deadline),
      outcome(std::move(other.outcome)) {
  other.pid = -1;
  other.outFd = -1;
}

Process::~Process() {
  if (pid > 0) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  if (outFd >= 0) ::close(outFd);
}

// Takes what standard output holds, waiting up to `waitMs` for the first bytes.
// Another process that the program started may hold the pipe open after
// the program's end, so the launcher never waits for the pipe to close.
void Process::Drain(int waitMs) {
  if (outFd < 0) {
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return;
  }
  pollfd watch{outFd, POLLIN, 0};
  if (::poll(&watch, 1, waitMs) <= 0) return;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(outFd, buffer, sizeof buffer);
    if (n > 0) {
      outcome.console.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      ::close(outFd);
      outFd = -1;
    }
    return;
  }
}

bool Process::AwaitOutput(std::string_view text) {
  while (outcome.console.find(text) == std::string::npos) {
    if (pid <= 0 || outFd < 0 || std::chrono::steady_clock::now() > deadline) return false;
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) == pid) {
      Drain(0);
      pid = -1;
      if (WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
      if (WIFSIGNALED(raw)) outcome.signal = WTERMSIG(raw);
      return outcome.console.find(text) != std::string::npos;
    }
    Drain(5);
  }
  return true;
}

Outcome Process::Wait() {
  while (pid > 0) {
    int raw = 0;
    const pid_t done = ::waitpid(pid, &raw, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
      if (WIFSIGNALED(raw)) outcome.signal = WTERMSIG(raw);
      pid = -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      outcome.hung = true;
      pid = -1;
      break;
    }
    Drain(5);
  }
  Drain(0);
  if (outFd >= 0) {
    ::close(outFd);
    outFd = -1;
  }
  // A named pipe as the console is read by the case itself, beside the process.
  if (setup.stdoutKind == Stdout::kFile) {
    const fs::path file =
        setup.stdoutFile.is_absolute() ? setup.stdoutFile : setup.dir / setup.stdoutFile;
    if (fs::is_regular_file(file)) outcome.console = ReadFile(file);
  }
  return outcome;
}

Outcome Launch(const fs::path& program, const std::vector<std::string>& args, const Setup& setup) {
  Process process = Start(program, args, setup);
  return process.Wait();
}

}  // namespace velmora
