// faults_e2e_test.cpp: both built programs while the system fails under
// them. Faults come from the machine itself where it can produce them (locks
// held by another process, descriptor and memory limits, /dev/full, pipes)
// and otherwise from a preloaded library that fails read, write, close, flock
// or open on one named file. Every case checks the console bytes, the exit
// status and every file afterwards; a run that does not end within the
// watchdog's time counts as hung.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "line_file.h"
#include "run_program.h"

// The test's own environment, copied into each program's environment by Start minus the entries it
// drops or replaces.
extern char** environ;

namespace {

using namespace std::string_literals;

// The preloaded fault library, set as LD_PRELOAD only for a Launch that has a Fault; without one
// the program runs on the plain system calls.
const fs::path kInjectPath = FAULT_INJECT_PATH;
// One buffer-full as the programs hand it to write; the expected files cut new.pgn and
// troubles.txt at multiples of it.
constexpr std::size_t kBlock = kWriteBufferSize;

// A writer that went away must not kill the test process (fifo writers).
const bool kPipeSignalIgnored = [] {
  ::signal(SIGPIPE, SIG_IGN);
  // The lambda runs during static initialization, before any test. An ignored SIGPIPE also stays
  // ignored across fork and execve, so the programs see EPIPE on a gone pipe instead of dying from
  // the signal.
  return true;
}();

// ---- Starting a program under a fault ----

struct Fault {
  // Each field becomes one VELMORA_FAULT_ variable in Start; the library compares the file name
  // with the last component of each opened path.
  std::string file;  // last path component, "*" for every file, "-" for standard output
  std::string call;  // read, write, close, flock, open
  // 0 makes a failing read or write return 0 bytes with no error, as in "writes that make no
  // progress".
  int error = EIO;
  // Calls that still succeed; -1 leaves it unset, and if afterBytes is also unset and chunk is 0
  // the library turns it into 0, so the first call fails.
  long long afterCalls = -1;
  // -1: no byte limit. With 100, a 150-byte write passes 100 bytes and the next write fails.
  long long afterBytes = -1;
  // -1 fails every later call; with 1 a single call fails and then the file behaves again, as for
  // the EINTR cases.
  long long times = -1;
  // Above 0, each read or write passes at most this many bytes; alone it fails nothing.
  long long chunk = 0;
};

// How Start sets up descriptor 1 in the child before execve, and from where the console bytes are
// read back afterwards.
enum class ConsoleKind {
  kFile,        // a regular file: buffered, completed at the end
  kCharDevice,  // /dev/null, written line by line; the bytes are watched through the fault library
  // The child closes the read end right after pipe(), so the pipe has no reader at all and the
  // first write gets EPIPE.
  kGonePipe,    // a pipe whose reader has gone before the start
  kDevFull,     // a device that takes no byte
  kClosed,      // no standard output at all
};

// Another process holding a lock on a file of the run's directory.
struct Hold {
  std::string name;
  // Start adds LOCK_NB, so a lock that cannot be taken fails the case at once instead of blocking
  // the test.
  int operation;  // LOCK_EX or LOCK_SH
};

// Built positionally in the cases, so field order matters: args, fault, console, maxFiles,
// maxMemoryMb, holds, maxFileSize, consoleName; {{"in.pgn"}, {}, ConsoleKind::kFile, 4} only sets
// maxFiles.
struct Launch {
  // Passed after the program path, which itself becomes argv[0].
  std::vector<std::string> args;
  std::optional<Fault> fault;
  ConsoleKind console = ConsoleKind::kFile;
  // Soft and hard RLIMIT_NOFILE alike. Descriptors 3 and up are closed in the child, so 4 leaves
  // room for just one opening beyond the three standard descriptors.
  rlim_t maxFiles = 0;      // 0: unchanged
  // Shifted left by 20 into bytes for RLIMIT_AS: 256 gives 268435456.
  rlim_t maxMemoryMb = 0;   // 0: unchanged
  std::vector<Hold> holds;
  // RLIMIT_FSIZE: a write that would cross it is cut short at the limit and the next one fails
  // with EFBIG, which the cases expect as error 27.
  rlim_t maxFileSize = 0;   // bytes; 0: unchanged
  // May name a file the program writes itself, such as new.pgn; Start deletes the console file
  // only under this default name.
  std::string consoleName = "console.out";  // the file of a kFile console
};

struct Outcome {
  // Also stays -1 for a hung run, because the status is read only from a run that ended in time.
  int status = -1;  // exit status; -1 for a death by signal
  bool hung = false;
  // Bytes of the console file for kFile or of the tee file for kCharDevice; empty for every other
  // console kind.
  std::string console;
};

// execve wants each environment entry as one "NAME=value" string.
std::string Env(const std::string& name, const std::string& value) { return name + "=" + value; }

// Takes the locks of launch.holds, builds environment and argv before fork, arranges the child's
// descriptors and limits, then polls for the exit with a 30-second deadline. The locks are held
// for the whole run and dropped only after the program has ended.
Outcome Start(const fs::path& dir, const fs::path& program, const Launch& launch) {
  std::vector<int> held;
  for (const Hold& hold : launch.holds) {
    // flock does not depend on the open mode, so this read-only descriptor can still take LOCK_EX.
    const int fd = ::open((dir / hold.name).c_str(), O_RDONLY | O_CLOEXEC);
    // ASSERT cannot be used in a function returning Outcome, so a failed hold marks the case and
    // the run still goes ahead.
    EXPECT_LE(0, fd) << hold.name;
    // The descriptor is O_CLOEXEC and the child closes everything from 3 up, so the lock stays
    // with the test process and the program meets it as the lock of another process.
    EXPECT_EQ(0, ::flock(fd, hold.operation | LOCK_NB)) << hold.name;
    held.push_back(fd);
  }

  // Under the run's directory, so the default console file sits beside the program's own files.
  const fs::path consoleFile = dir / launch.consoleName;
  const fs::path teeFile = dir / "console.tee";
  std::vector<std::string> env;
  // environ ends with a null pointer.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // rfind(prefix, 0) == 0 is a starts-with test. Fault variables and LD_PRELOAD from the outside
    // are dropped so that a case without a Fault really runs unfaulted; ASAN_OPTIONS is dropped
    // only when it is rebuilt below.
    if (entry.rfind("VELMORA_FAULT_", 0) != 0 && entry.rfind("LD_PRELOAD=", 0) != 0 &&
        (!launch.fault || entry.rfind("ASAN_OPTIONS=", 0) != 0)) {
      env.push_back(entry);
    }
  }
  // Every field is passed, defaults included: the library reads "-1" as unset and "0" as no
  // chunking, so On(file, call) alone fails the first call.
  if (launch.fault) {
    const Fault& f = *launch.fault;
    env.push_back(Env("LD_PRELOAD", kInjectPath.string()));
    env.push_back(Env("VELMORA_FAULT_FILE", f.file));
    env.push_back(Env("VELMORA_FAULT_CALL", f.call));
    env.push_back(Env("VELMORA_FAULT_ERRNO", std::to_string(f.error)));
    env.push_back(Env("VELMORA_FAULT_AFTER_CALLS", std::to_string(f.afterCalls)));
    env.push_back(Env("VELMORA_FAULT_AFTER_BYTES", std::to_string(f.afterBytes)));
    env.push_back(Env("VELMORA_FAULT_TIMES", std::to_string(f.times)));
    env.push_back(Env("VELMORA_FAULT_CHUNK", std::to_string(f.chunk)));
    // /dev/null keeps nothing, so the library's copy of each successful write on the watched file
    // is the only way to see a kCharDevice console.
    if (launch.console == ConsoleKind::kCharDevice) env.push_back(Env("VELMORA_FAULT_TEE", teeFile));
    // A sanitized program accepts a library loaded ahead of its runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // With ASAN_OPTIONS unset this yields ":verify_asan_link_order=0".
    env.push_back(Env("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"));
  }
  // The pointers point into the strings of env, which the child shares as its copy of the parent's
  // memory until execve.
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // argv[0] is also the path execve runs.
  std::vector<std::string> argStrings{program.string()};
  argStrings.insert(argStrings.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Everything the child needs was prepared above, so after fork it only opens, closes, duplicates
  // descriptors, sets limits and calls execve.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe after fork from here on. Descriptors of the
    // test process stay out of the program, so that its limits are its own.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    // The exit codes 120 to 123 mark setup failures in the child and cannot be confused with the
    // statuses 0 and 1 the cases expect.
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    // Standard input is /dev/null, so the programs never wait on the test's terminal.
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    // Stays -1 for kClosed, which is skipped at the dup2 check below.
    int out = -1;
    switch (launch.console) {
      case ConsoleKind::kFile:
        // O_TRUNC matters when consoleName names a file the case wrote beforehand, such as
        // new.pgn.
        out = ::open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      // A character device, not a regular file, for cases whose console is written line by line;
      // the text survives only in the tee file.
      case ConsoleKind::kCharDevice: out = ::open("/dev/null", O_WRONLY); break;
      case ConsoleKind::kGonePipe: {
        int ends[2];
        // The pipe's ends are the lowest free descriptors, 3 and up, since the loop above closed
        // those.
        if (::pipe(ends) != 0) ::_exit(121);
        ::close(ends[0]);
        out = ends[1];
        break;
      }
      // Every write to /dev/full fails with ENOSPC.
      case ConsoleKind::kDevFull: out = ::open("/dev/full", O_WRONLY); break;
      // Descriptor 1 is left closed; line-buffered or not, every console write then fails.
      case ConsoleKind::kClosed: ::close(1); break;
    }
    // A failed open or dup2 ends the child with 122 before the program starts.
    if (launch.console != ConsoleKind::kClosed && (out < 0 || ::dup2(out, 1) < 0)) ::_exit(122);
    // The guards keep 0 and 1 open if an open had itself returned one of them.
    if (in > 1) ::close(in);
    if (out > 1) ::close(out);
    // Limits are set last, after the descriptors are in place, so only the program and the
    // preloaded library run under them; equal soft and hard values keep the program from raising
    // them.
    if (launch.maxFiles != 0) {
      const rlimit limit{launch.maxFiles, launch.maxFiles};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (launch.maxFileSize != 0) {
      const rlimit limit{launch.maxFileSize, launch.maxFileSize};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // RLIMIT_AS counts address space in bytes, hence the shift by 20.
    if (launch.maxMemoryMb != 0) {
      const rlimit limit{launch.maxMemoryMb << 20, launch.maxMemoryMb << 20};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(123);
  }

  Outcome outcome;
  int raw = 0;
  // Steady clock, so a change of wall time cannot cut a run short or stretch it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    // WNOHANG lets the loop check the deadline every 5 milliseconds instead of blocking in
    // waitpid.
    const pid_t done = ::waitpid(pid, &raw, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      outcome.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A death by signal, SIGPIPE or SIGKILL alike, leaves status at -1.
  if (!outcome.hung && WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
  // The locks go only now, so the program met them for its whole run.
  for (const int fd : held) ::close(fd);
  if (launch.console == ConsoleKind::kFile) outcome.console = ReadBytes(consoleFile);
  if (launch.console == ConsoleKind::kCharDevice) outcome.console = ReadBytes(teeFile);
  // A console redirected into a file of the case, such as new.pgn, stays for the checks of
  // RunCase.
  if (launch.consoleName == "console.out") fs::remove(consoleFile);
  // fs::remove returns false when the file is not there, as in every case without kCharDevice.
  fs::remove(teeFile);
  return outcome;
}

// The address in an error report, checked to be eight uppercase hex digits
// and replaced by "########" so that reports can be compared whole.
std::string MaskAddress(std::string console) {
  // Only the first report in the text is masked.
  const std::size_t exception = console.find("Exception ");
  if (exception == std::string::npos) return console;
  const std::size_t at = console.find(" at ", exception);
  // " at " takes 4 bytes and the address 8 more, so 12 bytes from `at` must exist.
  if (at == std::string::npos || at + 12 > console.size()) return console;
  for (std::size_t i = at + 4; i < at + 12; ++i) {
    const char c = console[i];
    // "at 0040A1F3." becomes "at ########."; a lowercase or shorter address leaves the text
    // unchanged, so the comparison fails.
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return console;
  }
  console.replace(at + 4, 8, "########");
  return console;
}

// Report(p, "IoError", "I/O error 5.") gives "Exception IoError in module " + p's file name + " at
// ########.\n" followed by "I/O error 5.\r\n".
std::string Report(const fs::path& program, const std::string& kind, const std::string& message) {
  return "Exception " + kind + " in module " + program.filename().string() + " at ########.\n" +
         message + "\r\n";
}

// The report the cases expect for a failing read, write or close.
std::string IoReport(const fs::path& program, const std::string& message) {
  return Report(program, "IoError", message);
}

// ---- Databases ----

const std::string kWhiteIn = "[White \"Alpha, B. GammaCD\"]\r\n";
// 30 bytes, one more than the 29 of kWhiteIn; LineFillingBlocks counts with it.
const std::string kWhiteOut = "[White \"Alpha_Gamma, B._CD\"]\r\n";

struct Database {
  std::string input;
  std::string output;
  int studies = 0;
};

// `count` White lines; each becomes one line of kWhiteOut in new.pgn.
Database WhiteLines(int count) {
  // Input and expected new.pgn are built line by line together, so a prefix of output of n bytes
  // belongs to a prefix of the input.
  Database db;
  for (int i = 0; i < count; ++i) {
    db.input += kWhiteIn;
    db.output += kWhiteOut;
  }
  db.studies = count;
  return db;
}

// The White line during which the `blocks`-th buffer-full of new.pgn is
// handed over: the first whose output reaches that many buffers.
int LineFillingBlocks(std::size_t blocks) {
  return static_cast<int>((blocks * kBlock + kWhiteOut.size() - 1) / kWhiteOut.size());
}

// One line per full thousand studies: Progress(2500) passes "1000\n2000\n" to CrLf, and
// Progress(999) passes an empty text.
std::string Progress(int studies) {
  std::string text;
  for (int n = 1000; n <= studies; n += 1000) text += std::to_string(n) + "\n";
  return CrLf(text);
}

// Every kind of line end and a Ctrl-Z, for reads that cut them apart.
const std::string kMixedEnds =
    "a\r\r\nb\nc\rd\r\n[White \"Alpha, B. GammaCD\"]\r\n\r\n[White \"Alpha,\"]\r"
    "\x00\t\xff\r\n\x1a[White \"never read\"]\r\n"s;
// The expected new.pgn of kMixedEnds: a lone CR ends a line, a bare LF stays as it is, the comma
// after the lone Alpha goes, and nothing after the Ctrl-Z appears.
const std::string kMixedEndsOut =
    "a\r\n\r\nb\nc\r\nd\r\n[White \"Alpha_Gamma, B._CD\"]\r\n\r\n[White \"Alpha\"]\r\n"
    "\x00\t\xff\r\n"s;

// One line the program changes and one it keeps.
const std::string kSmallWhite = "[White \"Alpha, B. GammaCD\"]\r\n[Black \"x\"]\r\n";
const std::string kSmallWhiteOut = "[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"x\"]\r\n";

// A header comment line and two entries, so a load of it reports TableLine(2).
const std::string kTable = "/* sources\r\nXY Example Chess Review\r\nAB Alpha Bulletin\r\n";
// XY is in kTable and QQ is not, so one Event is converted and one goes to troubles.txt.
const std::string kSmallEvent = "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n";
const std::string kSmallEventOut = "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n";
const std::string kSmallEventProblems = "unknown: QQ\r\n";

// Event lines whose source is a long unknown word: each gives an "unknown: "
// and a "to long: " line, so troubles.txt fills its buffer about twice as
// fast as new.pgn.
struct ProblemDatabase {
  std::string input;
  std::string problems;
};
// Each input line is 1012 bytes and gives 1011 + 1021 = 2032 bytes of problem lines; 200 lines
// give 406400.
ProblemDatabase LongUnknownEvents(int count) {
  const std::string source(1000, 'Q');
  const std::string line = "[Event \"" + source + "\"]";
  ProblemDatabase db;
  for (int i = 0; i < count; ++i) {
    db.input += line + "\r\n";
    db.problems += "unknown: " + source + "\r\n" + "to long: " + line + "\r\n";
  }
  return db;
}

// ---- A fault case ----

// What a file must hold after the run; absent means it must not exist.
using FileState = std::optional<std::string>;
// Checked with symlink_status in RunCase, so even a dangling link counts as present.
const FileState kAbsent = std::nullopt;

// Built positionally in the tests: name, program, files, launch, status, console, after, prepare,
// bannerShown.
struct FaultCase {
  std::string name;
  fs::path program;
  std::map<std::string, std::string> files;  // written before the run
  Launch launch;
  // The expected exit status; a death by signal shows as -1.
  int status = 0;
  std::string console;  // after the banner
  // Only files named here are checked; any other file in the directory may hold anything.
  std::map<std::string, FileState> after;
  // Runs after the files are written and before the program starts, so a link may point at a file
  // of `files`.
  std::function<void(const fs::path&)> prepare = nullptr;  // links, fifos, devices
  bool bannerShown = true;  // false where the console takes no text at all
};

// Each case gets its own fresh directory; the console is compared after masking the report address
// and prefixing the banner unless the case says no text reaches the console.
void RunCase(const FaultCase& c) {
  SCOPED_TRACE(c.name);
  const TempDir dir;
  for (const auto& [name, bytes] : c.files) WriteBytes(dir.path() / name, bytes);
  if (c.prepare) c.prepare(dir.path());
  const Outcome run = Start(dir.path(), c.program, c.launch);
  EXPECT_FALSE(run.hung);
  EXPECT_EQ(c.status, run.status);
  const std::string want = (c.bannerShown ? Banner(c.program) : "") + c.console;
  const std::string got = MaskAddress(run.console);
  // Under 4000 bytes together gtest prints both texts; above that only the sizes, to keep megabyte
  // files out of the failure message.
  if (want.size() + got.size() < 4000) {
    EXPECT_EQ(want, got);
  } else {
    EXPECT_TRUE(want == got) << "console differs; sizes " << want.size() << " and " << got.size();
  }
  for (const auto& [name, state] : c.after) {
    SCOPED_TRACE(name);
    const fs::path file = dir.path() / name;
    if (!state) {
      // symlink_status does not follow links, so a link left behind, even a dangling one, fails
      // this.
      EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
      continue;
    }
    // ASSERT stops this case's checks at a missing file; RunCase returns and the next case runs.
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = ReadBytes(file);
    if (state->size() + bytes.size() < 4000) {
      EXPECT_EQ(*state, bytes);
    } else {
      EXPECT_TRUE(*state == bytes) << "sizes " << state->size() << " and " << bytes.size();
    }
  }
}

// With no limit added, the library fails the first matching call and every later one.
Fault On(const std::string& file, const std::string& call, int error = EIO) {
  Fault f;
  f.file = file;
  f.call = call;
  f.error = error;
  return f;
}
// AfterCalls(f, 1): the first matching call succeeds and the second fails.
Fault AfterCalls(Fault f, long long calls) {
  f.afterCalls = calls;
  return f;
}
// The call that would cross the limit passes up to it; the next one fails.
Fault AfterBytes(Fault f, long long bytes) {
  f.afterBytes = bytes;
  return f;
}
// Times(f, 1) fails one call, then the file behaves again.
Fault Times(Fault f, long long times) {
  f.times = times;
  return f;
}
// Reads or writes of at most `bytes` each, and no failure.
Fault Chunks(const std::string& file, const std::string& call, long long bytes) {
  Fault f = On(file, call);
  f.chunk = bytes;
  return f;
}

// Contents a run must either keep or replace, so a file that was never touched can be told apart
// from one written anew.
const std::string kEarlierNew = "earlier new.pgn\r\n";
const std::string kEarlierTroubles = "earlier troubles\r\n";

// ---- Opening and creating ----

TEST(Faults, OpeningAndCreating) {
  const fs::path wh = kWhfixPath;
  const fs::path ev = kEvfixPath;
  // Two entries of kTable were loaded before troubles.txt could not be created.
  const std::string stopTroubles = TableLine(2) + CrLf("Cannot create troubles.txt.\n");
  // ENOLCK on every flock, for good, as on a file system without locks.
  auto locksRefused = On("*", "flock", ENOLCK);
  // Each case's after map also shows which earlier files a stop must leave as they were.
  std::vector<FaultCase> cases = {
      {"input held by a writer elsewhere", wh,
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"in.pgn", LOCK_EX}}},
       0, CrLf("Input PGN database not found\n"),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}}},
      {"input shared with another reader", wh,
       {{"in.pgn", kSmallWhite}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"in.pgn", LOCK_SH}}},
       0, ConvertedLine(1),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kSmallWhiteOut}}},
      {"new.pgn held by a writer elsewhere", wh,
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"new.pgn", LOCK_EX}}},
       0, CrLf("Cannot create new.pgn.\n"),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}}},
      {"new.pgn held by a reader elsewhere", wh,
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"new.pgn", LOCK_SH}}},
       0, CrLf("Cannot create new.pgn.\n"),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}}},
      {"open interrupted once on every file", wh,
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, Times(On("*", "open", EINTR), 1)},
       0, ConvertedLine(1),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kSmallWhiteOut}}},
      {"lock interrupted once", wh,
       {{"in.pgn", kSmallWhite}},
       {{"in.pgn"}, Times(On("*", "flock", EINTR), 1)},
       0, ConvertedLine(1),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kSmallWhiteOut}}},
      {"no locks on the file system", wh,
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, locksRefused},
       0, ConvertedLine(1),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kSmallWhiteOut}}},
      {"locks not supported by the file system", wh,
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, On("*", "flock", EOPNOTSUPP)},
       0, ConvertedLine(1),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kSmallWhiteOut}}},
      {"no locks, and the input is new.pgn", wh,
       {{"new.pgn", kSmallWhite}},
       {{"new.pgn"}, locksRefused},
       0, CrLf("Cannot create new.pgn.\n"),
       {{"new.pgn", kSmallWhite}}},
      {"no locks, and new.pgn is a hard link to the input", wh,
       {{"in.pgn", kSmallWhite}},
       {{"in.pgn"}, locksRefused},
       0, CrLf("Cannot create new.pgn.\n"),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kSmallWhite}},
       [](const fs::path& d) { fs::create_hard_link(d / "in.pgn", d / "new.pgn"); }},
      {"too many open files for the input", wh,
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, On("in.pgn", "open", EMFILE)},
       0, CrLf("Input PGN database not found\n"),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}}},
      {"descriptor limit reached at new.pgn", wh,
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 4},
       0, CrLf("Cannot create new.pgn.\n"),
       {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}}},

      {"console redirected into new.pgn", wh,
       {{"in.pgn", kSmallWhite}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {}, 0, "new.pgn"},
       0, CrLf("Cannot create new.pgn.\n"),
       {{"in.pgn", kSmallWhite}, {"new.pgn", Banner(wh) + CrLf("Cannot create new.pgn.\n")}}},

      {"evfix console redirected into troubles.txt", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {}, 0, "troubles.txt"},
       0, stopTroubles,
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", Banner(ev) + stopTroubles}}},
      {"evfix.txt held by a writer elsewhere", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew},
        {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"evfix.txt", LOCK_EX}}},
       0, CrLf("Error reading evfix.txt. Does it exist?\n"),
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew},
        {"troubles.txt", kEarlierTroubles}}},
      {"evfix.txt shared with another reader", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"evfix.txt", LOCK_SH}}},
       0, TableLine(2) + EvfixSummary(2, 1, 0),
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kSmallEventOut},
        {"troubles.txt", kSmallEventProblems}}},
      {"evfix input held by a writer elsewhere", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"in.pgn", LOCK_EX}}},
       0, TableLine(2) + CrLf("Input PGN database not found\n"),
       {{"in.pgn", kSmallEvent}, {"new.pgn", kAbsent}, {"troubles.txt", kEarlierTroubles}}},
      {"troubles.txt held by a writer elsewhere", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew},
        {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"troubles.txt", LOCK_EX}}},
       0, stopTroubles,
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", kEarlierTroubles}}},
      {"troubles.txt held by a reader elsewhere", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {{"troubles.txt", LOCK_SH}}},
       0, stopTroubles,
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", kEarlierTroubles}}},
      {"the input is a symlink to troubles.txt", ev,
       {{"evfix.txt", kTable}, {"troubles.txt", kSmallEvent}},
       {{"in.pgn"}},
       0, stopTroubles,
       {{"troubles.txt", kSmallEvent}, {"new.pgn", ""}},
       [](const fs::path& d) { fs::create_symlink("troubles.txt", d / "in.pgn"); }},
      {"no locks, and the input is troubles.txt", ev,
       {{"evfix.txt", kTable}, {"troubles.txt", kSmallEvent}},
       {{"troubles.txt"}, locksRefused},
       0, stopTroubles,
       {{"troubles.txt", kSmallEvent}, {"new.pgn", ""}}},
      {"troubles.txt is a symlink to new.pgn", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}},
       0, stopTroubles,
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", ""}},
       [](const fs::path& d) { fs::create_symlink("new.pgn", d / "troubles.txt"); }},
      {"no locks, and troubles.txt is a symlink to new.pgn", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, locksRefused},
       0, stopTroubles,
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", ""}},
       [](const fs::path& d) { fs::create_symlink("new.pgn", d / "troubles.txt"); }},
      {"descriptor limit reached at troubles.txt", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 5},
       0, stopTroubles,
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", kEarlierTroubles}}},
      {"troubles.txt access denied at open", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, On("troubles.txt", "open", EACCES)},
       0, stopTroubles,
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", kEarlierTroubles}}},
  };
  // Each case runs in its own directory; a failing case does not stop the rest.
  for (const FaultCase& c : cases) RunCase(c);
}

// ---- Reading the input ----

TEST(Faults, ReadingTheInput) {
  const fs::path wh = kWhfixPath;
  // Lines of 29 bytes: the read limits below fall inside, between and at
  // the ends of lines.
  const Database small = WhiteLines(4);
  const std::string lines2 = small.output.substr(0, 2 * kWhiteOut.size());
  // 9000 lines read, then the read fails inside line 9001: the first buffer
  // of new.pgn (full during line LineFillingBlocks(1)) has been handed over.
  const Database big = WhiteLines(9100);
  const long long bigCut = 9000 * static_cast<long long>(kWhiteIn.size()) + 10;
  std::vector<FaultCase> cases = {
      {"the first read fails: met by the end-of-input test", wh,
       {{"in.pgn", small.input}, {"new.pgn", kEarlierNew}},
       {{"in.pgn"}, On("in.pgn", "read")},
       1, IoReport(wh, "I/O error 5."),
       {{"in.pgn", small.input}, {"new.pgn", ""}}},
      {"the first read is refused", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, On("in.pgn", "read", EACCES)},
       1, IoReport(wh, "File access denied."),
       {{"in.pgn", small.input}, {"new.pgn", ""}}},
      {"a read fails inside the third line", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, AfterBytes(On("in.pgn", "read"), 2 * 29 + 5)},
       0, CrLf("Cannot read input database\n"),
       {{"in.pgn", small.input}, {"new.pgn", ""}}},
      {"a read fails between a CR and its LF", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, AfterBytes(On("in.pgn", "read"), 2 * 29 - 1)},
       0, CrLf("Cannot read input database\n"),
       {{"in.pgn", small.input}, {"new.pgn", ""}}},
      {"a read fails right after a line end: met by the end-of-input test", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, AfterBytes(On("in.pgn", "read"), 2 * 29)},
       1, IoReport(wh, "I/O error 5."),
       {{"in.pgn", small.input}, {"new.pgn", ""}}},
      {"a read fails after a buffer of new.pgn went out", wh,
       {{"in.pgn", big.input}},
       {{"in.pgn"}, AfterBytes(On("in.pgn", "read"), bigCut)},
       0, Progress(9000) + CrLf("Cannot read input database\n"),
       {{"in.pgn", big.input}, {"new.pgn", big.output.substr(0, kBlock)}}},
      {"reads interrupted twice", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, Times(On("in.pgn", "read", EINTR), 2)},
       0, ConvertedLine(4),
       {{"in.pgn", small.input}, {"new.pgn", small.output}}},
      {"every read gives one byte", wh,
       {{"in.pgn", kMixedEnds}},
       {{"in.pgn"}, Chunks("in.pgn", "read", 1)},
       0, ConvertedLine(2),
       {{"in.pgn", kMixedEnds}, {"new.pgn", kMixedEndsOut}}},
      {"every read gives three bytes", wh,
       {{"in.pgn", kMixedEnds}},
       {{"in.pgn"}, Chunks("in.pgn", "read", 3)},
       0, ConvertedLine(2),
       {{"in.pgn", kMixedEnds}, {"new.pgn", kMixedEndsOut}}},
      {"the input fails to close", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, On("in.pgn", "close")},
       1, IoReport(wh, "I/O error 5."),
       {{"in.pgn", small.input}, {"new.pgn", ""}}},
  };
  ASSERT_LT(LineFillingBlocks(1), 9000);
  ASSERT_GT(LineFillingBlocks(2), 9000);
  for (const FaultCase& c : cases) RunCase(c);
}

// ---- Writing new.pgn ----

TEST(Faults, WritingNewPgn) {
  const fs::path wh = kWhfixPath;
  const Database small = WhiteLines(4);
  // 20000 * 30 bytes of output.
  const Database threeBlocks = WhiteLines(20000);  // 600000 bytes: two hand-overs in the loop
  const Database oneAndABit = WhiteLines(10000);   // 300000 bytes: one in the loop, one at close
  // Line numbers during which the first and second buffers of new.pgn are handed over; Progress of
  // them gives the progress lines shown before the stop.
  const int first = LineFillingBlocks(1);
  const int second = LineFillingBlocks(2);
  // Passed through CrLf in each case.
  const std::string noSpace = "Cannot write to output database\n";
  std::vector<FaultCase> cases = {
      {"the only hand-over, at close, finds the disk full", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, On("new.pgn", "write", ENOSPC)},
       1, IoReport(wh, "I/O error 28."),
       {{"in.pgn", small.input}, {"new.pgn", ""}}},
      {"the first hand-over in the loop fails", wh,
       {{"in.pgn", threeBlocks.input}},
       {{"in.pgn"}, On("new.pgn", "write", ENOSPC)},
       0, Progress(first) + CrLf(noSpace),
       {{"in.pgn", threeBlocks.input}, {"new.pgn", ""}}},
      {"the second hand-over in the loop fails", wh,
       {{"in.pgn", threeBlocks.input}},
       {{"in.pgn"}, AfterCalls(On("new.pgn", "write", ENOSPC), 1)},
       0, Progress(second) + CrLf(noSpace),
       {{"in.pgn", threeBlocks.input}, {"new.pgn", threeBlocks.output.substr(0, kBlock)}}},
      {"the disk fills in the middle of a hand-over", wh,
       {{"in.pgn", threeBlocks.input}},
       {{"in.pgn"}, AfterBytes(On("new.pgn", "write", ENOSPC), 100000)},
       0, Progress(first) + CrLf(noSpace),
       {{"in.pgn", threeBlocks.input}, {"new.pgn", threeBlocks.output.substr(0, 100000)}}},
      {"the file size limit is reached in the middle of a hand-over", wh,
       {{"in.pgn", threeBlocks.input}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {}, 100000},
       0, Progress(first) + CrLf(noSpace),
       {{"in.pgn", threeBlocks.input}, {"new.pgn", threeBlocks.output.substr(0, 100000)}}},
      {"only the last hand-over, at close, fails", wh,
       {{"in.pgn", oneAndABit.input}},
       {{"in.pgn"}, AfterBytes(On("new.pgn", "write", ENOSPC), static_cast<long long>(kBlock))},
       1, Progress(10000) + IoReport(wh, "I/O error 28."),
       {{"in.pgn", oneAndABit.input}, {"new.pgn", oneAndABit.output.substr(0, kBlock)}}},
      {"writes interrupted", wh,
       {{"in.pgn", oneAndABit.input}},
       {{"in.pgn"}, Times(On("new.pgn", "write", EINTR), 3)},
       0, Progress(10000) + ConvertedLine(10000),
       {{"in.pgn", oneAndABit.input}, {"new.pgn", oneAndABit.output}}},
      {"writes that make no progress", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, On("new.pgn", "write", 0)},
       1, IoReport(wh, "I/O error 5."),
       {{"in.pgn", small.input}, {"new.pgn", ""}}},
      {"every write hands over at most 7 bytes", wh,
       {{"in.pgn", oneAndABit.input}},
       {{"in.pgn"}, Chunks("new.pgn", "write", 7)},
       0, Progress(10000) + ConvertedLine(10000),
       {{"in.pgn", oneAndABit.input}, {"new.pgn", oneAndABit.output}}},
      {"the console hands over at most 5 bytes a write", wh,
       {{"in.pgn", oneAndABit.input}},
       {{"in.pgn"}, Chunks("-", "write", 5)},
       0, Progress(10000) + ConvertedLine(10000),
       {{"in.pgn", oneAndABit.input}, {"new.pgn", oneAndABit.output}}},
      {"new.pgn fails to close", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, On("new.pgn", "close")},
       1, IoReport(wh, "I/O error 5."),
       {{"in.pgn", small.input}, {"new.pgn", small.output}}},
  };
  // The second hand-over happens within the 20000 lines, and 10000 lines never reach it, so
  // oneAndABit's second buffer goes out only at close.
  ASSERT_LT(second, 20000);
  ASSERT_GT(LineFillingBlocks(2), 10000);
  for (const FaultCase& c : cases) RunCase(c);
}

// ---- Evfix: the conversion file and troubles.txt ----

TEST(Faults, ConversionFileAndProblemFile) {
  const fs::path ev = kEvfixPath;
  // Three entries, one more than kTable, so a full load shows TableLine(3).
  const std::string table = "XY Example Chess Review\r\nAB Alpha Bulletin\r\nQR Quiet Review\r\n";
  // 30 bytes: the 25-byte first entry, then "ABCDE" with no name after it, where the read fails.
  const std::string badCut = "XY Example Chess Review\r\nABCDE";
  const std::map<std::string, std::string> earlier = {
      {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}, {"troubles.txt", kEarlierTroubles}};
  const std::map<std::string, FileState> untouched = {
      {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}, {"troubles.txt", kEarlierTroubles}};
  // Takes the map by value and returns a copy with one file set; `earlier` itself is never
  // changed.
  auto with = [](std::map<std::string, std::string> files, const std::string& name,
                 const std::string& bytes) {
    files[name] = bytes;
    return files;
  };
  // The same for the expected states, so an expectation differs from `untouched` in one file only.
  auto expect = [](std::map<std::string, FileState> files, const std::string& name,
                   const std::string& bytes) {
    files[name] = bytes;
    return files;
  };
  // 200 * 2032 bytes of problem lines, well over one buffer.
  const ProblemDatabase problems = LongUnknownEvents(200);  // 406400 bytes of problem lines
  // With an empty evfix.txt no Event is converted, so new.pgn equals the input.
  const std::string problemNewPgn = problems.input;           // unknown sources stay as they are
  // An empty evfix.txt loads no entry.
  const std::string stopped = TableLine(0);
  std::vector<FaultCase> cases = {
      {"the first read of evfix.txt fails", ev, with(earlier, "evfix.txt", table),
       {{"in.pgn"}, On("evfix.txt", "read")},
       0, CrLf("Error reading conversion file\n"), expect(untouched, "evfix.txt", table)},
      {"every read of evfix.txt gives one byte", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, Chunks("evfix.txt", "read", 1)},
       0, TableLine(2) + EvfixSummary(2, 1, 0),
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kSmallEventOut},
        {"troubles.txt", kSmallEventProblems}}},
      {"a read of evfix.txt fails inside an entry", ev, with(earlier, "evfix.txt", table),
       {{"in.pgn"}, AfterBytes(On("evfix.txt", "read"), 30)},
       0, CrLf("Error reading conversion file\n"), expect(untouched, "evfix.txt", table)},
      // The cut line is bad and stops the load; the read error is still
      // pending, so the check after the message reports it as well.
      {"a read of evfix.txt fails after a bad line's start", ev,
       with(earlier, "evfix.txt", badCut + " Name\r\n"),
       {{"in.pgn"}, AfterBytes(On("evfix.txt", "read"), static_cast<long long>(badCut.size()))},
       1, CrLf("Bad file evfix.txt, line: 2\n") + IoReport(ev, "I/O error 5."),
       expect(untouched, "evfix.txt", badCut + " Name\r\n")},
      {"evfix.txt fails to close: the pending error stops at the input", ev,
       with(earlier, "evfix.txt", table),
       {{"in.pgn"}, On("evfix.txt", "close")},
       0, TableLine(3) + CrLf("Input PGN database not found\n"),
       expect(untouched, "evfix.txt", table)},
      {"troubles.txt is a full device, no problem line", ev,
       {{"evfix.txt", kTable}, {"in.pgn", "[Event \"XY\"]\r\n"}},
       {{"in.pgn"}},
       0, TableLine(2) + EvfixSummary(1, 0, 0),
       {{"in.pgn", "[Event \"XY\"]\r\n"}, {"new.pgn", "[Event \"Example Chess Review\"]\r\n"}},
       [](const fs::path& d) { fs::create_symlink("/dev/full", d / "troubles.txt"); }},
      {"troubles.txt is a full device: the first problem line fails", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}},
       1, TableLine(2) + IoReport(ev, "I/O error 28."),
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}},
       [](const fs::path& d) { fs::create_symlink("/dev/full", d / "troubles.txt"); }},
      {"the first hand-over of troubles.txt fails in the loop", ev,
       {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       {{"in.pgn"}, On("troubles.txt", "write", ENOSPC)},
       1, stopped + IoReport(ev, "I/O error 28."),
       {{"in.pgn", problems.input}, {"new.pgn", ""}, {"troubles.txt", ""}}},
      {"the disk fills inside the first hand-over of troubles.txt", ev,
       {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       {{"in.pgn"}, AfterBytes(On("troubles.txt", "write", ENOSPC), 5000)},
       1, stopped + IoReport(ev, "I/O error 28."),
       {{"in.pgn", problems.input}, {"new.pgn", ""},
        {"troubles.txt", problems.problems.substr(0, 5000)}}},
      {"only the last hand-over of troubles.txt, at close, fails", ev,
       {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       {{"in.pgn"},
        AfterBytes(On("troubles.txt", "write", ENOSPC), static_cast<long long>(kBlock))},
       1, stopped + IoReport(ev, "I/O error 28."),
       {{"in.pgn", problems.input}, {"new.pgn", problemNewPgn},
        {"troubles.txt", problems.problems.substr(0, kBlock)}}},
      {"troubles.txt reaches the file size limit", ev,
       {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 0, {}, 5000},
       1, stopped + IoReport(ev, "I/O error 27."),
       {{"in.pgn", problems.input}, {"new.pgn", ""},
        {"troubles.txt", problems.problems.substr(0, 5000)}}},
      {"troubles.txt fails to close", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, On("troubles.txt", "close")},
       1, TableLine(2) + IoReport(ev, "I/O error 5."),
       {{"in.pgn", kSmallEvent}, {"new.pgn", kSmallEventOut},
        {"troubles.txt", kSmallEventProblems}}},
      {"evfix: a read of the input fails", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, AfterBytes(On("in.pgn", "read"), 20)},
       0, TableLine(2) + CrLf("Cannot read input database\n"),
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", ""}}},
      {"evfix: new.pgn fails to close", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, On("new.pgn", "close")},
       1, TableLine(2) + IoReport(ev, "I/O error 5."),
       {{"in.pgn", kSmallEvent}, {"new.pgn", kSmallEventOut}, {"troubles.txt", ""}}},
      {"evfix: the only hand-over of new.pgn fails", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, On("new.pgn", "write", ENOSPC)},
       1, TableLine(2) + IoReport(ev, "I/O error 28."),
       {{"in.pgn", kSmallEvent}, {"new.pgn", ""}, {"troubles.txt", ""}}},
  };
  for (const FaultCase& c : cases) RunCase(c);
}

// ---- The console ----

TEST(Faults, Console) {
  const fs::path wh = kWhfixPath;
  const fs::path ev = kEvfixPath;
  // 1000 lines, enough for one progress line.
  const Database thousand = WhiteLines(1000);
  const Database small = WhiteLines(4);
  // Three successful console writes before the failure, AfterCalls(..., 3), meet a different
  // message in whfix and evfix, as the expected texts show.
  std::vector<FaultCase> cases = {
      {"a pipe whose reader has gone", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, {}, ConsoleKind::kGonePipe},
       1, "",
       {{"in.pgn", small.input}, {"new.pgn", small.output}}, nullptr, false},
      {"a console file whose only hand-over fails", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, On("-", "write", ENOSPC)},
       1, "",
       {{"in.pgn", small.input}, {"new.pgn", small.output}}, nullptr, false},
      {"a stop whose message cannot be handed over", wh,
       {{"new.pgn", kEarlierNew}},
       {{"missing.pgn"}, On("-", "write", ENOSPC)},
       1, "",
       {{"new.pgn", kEarlierNew}}, nullptr, false},
      {"a line-by-line console fails at the progress line for good", wh,
       {{"in.pgn", thousand.input}},
       {{"in.pgn"}, AfterCalls(On("-", "write"), 3), ConsoleKind::kCharDevice},
       1, "",
       {{"in.pgn", thousand.input}, {"new.pgn", ""}}},
      {"a line-by-line console fails once, at the summary", wh,
       {{"in.pgn", small.input}},
       {{"in.pgn"}, Times(AfterCalls(On("-", "write"), 3), 1), ConsoleKind::kCharDevice},
       1, IoReport(wh, "I/O error 5."),
       {{"in.pgn", small.input}, {"new.pgn", small.output}}},
      {"evfix: the unchecked table line fails once", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, Times(AfterCalls(On("-", "write"), 3), 1), ConsoleKind::kCharDevice},
       0, CrLf("Input PGN database not found\n"),
       {{"in.pgn", kSmallEvent}, {"new.pgn", kAbsent}, {"troubles.txt", kAbsent}}},
      {"evfix: the problem summary fails for good", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, AfterCalls(On("-", "write"), 5), ConsoleKind::kCharDevice},
       1, TableLine(2) + CrLf("Database converted 2 studies.\n"),
       {{"in.pgn", kSmallEvent}, {"new.pgn", kSmallEventOut},
        {"troubles.txt", kSmallEventProblems}}},
      {"evfix: console on a full device", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kDevFull},
       1, "",
       {{"in.pgn", kSmallEvent}, {"new.pgn", kAbsent}, {"troubles.txt", kEarlierTroubles}},
       nullptr, false},
      {"evfix: console closed", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kClosed},
       1, "",
       {{"in.pgn", kSmallEvent}, {"new.pgn", kAbsent}, {"troubles.txt", kEarlierTroubles}},
       nullptr, false},
      {"evfix: a pipe whose reader has gone", ev,
       {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       {{"in.pgn"}, {}, ConsoleKind::kGonePipe},
       1, "",
       {{"in.pgn", kSmallEvent}, {"new.pgn", kSmallEventOut},
        {"troubles.txt", kSmallEventProblems}}, nullptr, false},
  };
  for (const FaultCase& c : cases) RunCase(c);
}

// ---- Memory ----

TEST(Faults, LineLargerThanMemory) {
#ifdef VELMORA_SANITIZED
  // Skips only under the sanitized build; GTEST_SKIP returns from the test.
  GTEST_SKIP() << "an address-space limit cannot work under the sanitizers' shadow memory";
#endif
  const fs::path ev = kEvfixPath;
  // The report the programs give when an allocation fails.
  const std::string oom = Report(ev, "OutOfMemory", "Out of memory.");
  // /dev/zero yields NUL bytes with no line end, so the line grows until the 256 MiB address space
  // runs out.
  std::vector<FaultCase> cases = {
      {"an endless input line", ev,
       {{"evfix.txt", kTable}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 256},
       1, TableLine(2) + oom,
       {{"new.pgn", ""}, {"troubles.txt", ""}},
       [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "in.pgn"); }},
      {"an endless line in evfix.txt", ev,
       {{"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}, {"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}, {}, ConsoleKind::kFile, 0, 256},
       1, oom,
       {{"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}, {"troubles.txt", kEarlierTroubles}},
       [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "evfix.txt"); }},
  };
  for (const FaultCase& c : cases) RunCase(c);
}

// ---- Inputs that are not regular files ----

// Feeds `pieces` into the fifo `path` once a reader has opened it, pausing
// between pieces so that each arrives in a read of its own.
std::thread FeedFifo(const fs::path& path, std::vector<std::string> pieces) {
  // The lambda takes copies of path and pieces, so the thread keeps them after FeedFifo returns.
  return std::thread([path, pieces] {
    int fd = -1;
    // 20 seconds, inside the 30 of Start's watchdog, so a program that never opens the fifo shows
    // as a failed case rather than a stuck feeder.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
      // O_NONBLOCK makes opening a fifo for writing fail with ENXIO while no reader has it open,
      // so this polls instead of blocking.
      fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // No reader came; the program then sees nothing from this feeder.
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    for (const std::string& piece : pieces) {
      // A reader that left makes the write fail with EPIPE, since SIGPIPE is ignored.
      if (::write(fd, piece.data(), piece.size()) < 0) break;
      // The pause lets the program read each piece on its own.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ::close(fd);
  });
}

// Fifos and devices behave unlike regular files: reads return what is there, and the end comes
// only when the writer closes.
TEST(Faults, InputsThatAreNotRegularFiles) {
  const fs::path wh = kWhfixPath;
  const fs::path ev = kEvfixPath;
  {
    SCOPED_TRACE("a named pipe fed in pieces, CR and LF apart");
    const TempDir dir;
    // Start runs the program while the feeder thread waits for it to open the fifo.
    ASSERT_EQ(0, ::mkfifo((dir.path() / "in.pgn").c_str(), 0644));
    // One piece splits a name and two split a CR from its LF; the text after the Ctrl-Z must never
    // reach new.pgn.
    std::thread feeder = FeedFifo(dir.path() / "in.pgn",
                                  {"[White \"Alpha, B. Gam", "maCD\"]\r", "\n[Black \"x\"]\r\n",
                                   "[White \"Alpha, B.\"]\r", "\n1.e4 *\r\n\x1a", "never read\r\n"});
    // Start returns only when the program has ended, so the feeder has finished writing by then or
    // given up.
    const Outcome run = Start(dir.path(), wh, {{"in.pgn"}});
    feeder.join();
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Banner(wh) + ConvertedLine(2), run.console);
    EXPECT_EQ("[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"x\"]\r\n[White \"Alpha, B.\"]\r\n1.e4 *\r\n",
              ReadBytes(dir.path() / "new.pgn"));
    // The program must not replace the fifo with a regular file.
    EXPECT_TRUE(fs::is_fifo(dir.path() / "in.pgn"));
  }
  {
    SCOPED_TRACE("evfix.txt and the input both named pipes");
    const TempDir dir;
    ASSERT_EQ(0, ::mkfifo((dir.path() / "evfix.txt").c_str(), 0644));
    ASSERT_EQ(0, ::mkfifo((dir.path() / "in.pgn").c_str(), 0644));
    // Each feeder waits for its own reader, so it does not matter in which order the program opens
    // the two fifos.
    std::thread table = FeedFifo(dir.path() / "evfix.txt", {"/* sources\r\nXY Exa", "mple Chess Review\r", "\n"});
    std::thread input = FeedFifo(dir.path() / "in.pgn", {"[Event \"XY\"]\r", "\n[Event \"QQ\"]\r\n"});
    const Outcome run = Start(dir.path(), ev, {{"in.pgn"}});
    table.join();
    input.join();
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(0, run.status);
    // The table fed in pieces has one entry.
    EXPECT_EQ(Banner(ev) + TableLine(1) + EvfixSummary(2, 1, 0), run.console);
    EXPECT_EQ(kSmallEventOut, ReadBytes(dir.path() / "new.pgn"));
    EXPECT_EQ(kSmallEventProblems, ReadBytes(dir.path() / "troubles.txt"));
  }
  // /dev/null reads as empty at once, so both runs see empty files.
  std::vector<FaultCase> cases = {
      {"/dev/null as the input: an empty database", wh,
       {{"new.pgn", kEarlierNew}},
       {{"in.pgn"}},
       0, ConvertedLine(0),
       {{"new.pgn", ""}},
       [](const fs::path& d) { fs::create_symlink("/dev/null", d / "in.pgn"); }},
      {"/dev/null as evfix.txt and as the input", ev,
       {{"troubles.txt", kEarlierTroubles}},
       {{"in.pgn"}},
       0, TableLine(0) + EvfixSummary(0, 0, 0),
       {{"new.pgn", ""}, {"troubles.txt", ""}},
       [](const fs::path& d) {
         fs::create_symlink("/dev/null", d / "in.pgn");
         fs::create_symlink("/dev/null", d / "evfix.txt");
       }},
  };
  for (const FaultCase& c : cases) RunCase(c);
}

}  // namespace
