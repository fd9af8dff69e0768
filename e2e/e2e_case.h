// e2e_case.h: an end-to-end case as a row of data: the files and
// surroundings of a run, and the console, exit status and files expected
// after it. The same rows run against the Linux programs, under qemu against
// those built for 64-bit ARM and under Wine against the Windows ones; where
// the platforms differ, the row says so.
#pragma once

#include <sys/file.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launcher.h"
#include "test_support/line_ends.h"

namespace fs = std::filesystem;

namespace velmora {

// A program by its name in the build's program table (VELMORA_PROGRAMS).
using Program = std::string_view;
inline constexpr Program wh = "whfix";
inline constexpr Program ev = "evfix";

// The programs under test on one platform.
struct Platform {
  std::string_view name = {};  // "Linux", "Wine" or "Aarch64"
  bool windows = false;
  fs::path programs = {};  // the folder of the programs; empty: this build's Linux programs
  // The command that starts the programs, such as an emulator: the program
  // and its arguments follow it. Empty: the programs start by themselves.
  std::vector<std::string> runner = {};
  // Whether a library preloaded into the run reaches the program's calls; it
  // does not under an emulator, which would load it into itself.
  bool preloadReachesProgram = true;
  // Address space the runner takes for itself, added to a row's limit.
  std::uint64_t runnerAddressSpace = 0;
};

// Text as each platform shows it. It is the same on both unless a piece of
// it was made with a difference: the module name of the error report, or a
// system error code.
struct Text {
  std::string onLinux;
  std::string onWindows;

  Text() = default;
  Text(std::string both) : onLinux(both), onWindows(std::move(both)) {}
  Text(const char* both) : Text(std::string(both)) {}
  Text(std::string linuxText, std::string windowsText)
      : onLinux(std::move(linuxText)), onWindows(std::move(windowsText)) {}
  const std::string& On(const Platform& platform) const {
    return platform.windows ? onWindows : onLinux;
  }
  friend Text operator+(const Text& a, const Text& b) {
    return {a.onLinux + b.onLinux, a.onWindows + b.onWindows};
  }
};

// A fault that the preloaded library makes (Linux only): a call on one file
// fails, or passes bytes in small pieces. See faults/inject.cpp.
struct Fault {
  std::string file;  // last path component, "*" for every file, "-" for standard output
  std::string call;  // read, write, close, flock, open
  int error = EIO;
  long long afterCalls = -1;
  long long afterBytes = -1;
  long long times = -1;
  long long chunk = 0;
};

// Another process holding a flock on a file of the run's directory (Linux).
struct Hold {
  std::string name;
  int operation;  // LOCK_EX or LOCK_SH
};

// What a file holds after the run; no value: it must not exist.
using FileState = std::optional<std::string>;
inline const FileState kAbsent = std::nullopt;

// Something that runs beside the program for the length of the run, such as
// a writer feeding a named pipe; joined after the run.
using Alongside = std::function<std::jthread(const fs::path& dir)>;

struct Case {
  std::string_view group = {};  // the test suite: Runs, Opening, Console, ...
  std::string_view name = {};   // the test's name, unique in its group
  Program program;
  std::vector<std::string> args = {"in.pgn"};
  // Windows only: args[0] is a raw command line, program path included,
  // started exactly as written by another Windows program (wine_helper).
  bool rawCommandLine = false;
  std::string cwd = {};                                   // below the case's directory
  std::vector<std::string> dirs = {};                     // made before the run
  std::map<std::string, std::string> files = {};          // written before the run
  std::function<void(const fs::path& dir)> arrange = {};  // links, devices, modes
  std::optional<Fault> fault = {};
  std::vector<Hold> holds = {};
  Stdout stdoutKind = Stdout::kFile;  // a file outside the case's directory unless named
  std::string stdoutFile = {};        // a file of the case's directory instead
  Limits limits = {};
  int umask = -1;  // the file-creation mask of the run; -1 keeps the test's
  Alongside alongside = {};
  int status = 0;
  bool banner = true;  // false where the console takes no text at all
  Text console = {};   // what follows the banner
  // Every file of the case's directory afterwards: the files written before
  // the run stay as they were unless listed here, and no other file may be
  // there. A symbolic link counts as the file it leads to; one that leads to
  // a device or a pipe is not looked at.
  std::map<std::string, FileState> after = {};
  // Why the row cannot run against the Windows programs; empty: it runs on both.
  std::string_view linuxOnly = {};
  // Wine needs more address space than the programs do; a limit for it.
  std::uint64_t wineAddressSpace = 0;
  // Files that the Windows programs leave otherwise, over `after`.
  std::map<std::string, FileState> windowsAfter = {};
};

// Reasons a row runs on Linux only.
inline constexpr std::string_view kByFaultLibrary = "its fault comes from a preloaded library";
inline constexpr std::string_view kByFlock = "another process holds a flock";
inline constexpr std::string_view kByRlimit = "the limit is a Linux resource limit";
inline constexpr std::string_view kByFifo = "its input is a named pipe";
inline constexpr std::string_view kByUmask = "the file-creation mask is a Linux process setting";
inline constexpr std::string_view kByDevice = "a device node of its own";
inline constexpr std::string_view kByDeviceDatabase =
    "Windows refuses a database that is a character device";

// ---- Texts the programs write ----

// The programs of this build (cmake/programs.txt), in the order of the list.
std::vector<Program> BuiltPrograms();
// The texts of a program as its own ProgramText gives them (the title line
// alone is what --version shows), CR LF ended. Rows that check a text
// against a literal write it out themselves (cases/command_line.cpp).
std::string TitleLine(Program program);
// The title, description and empty line that every run prints first.
std::string Banner(Program program);
// The usage lines that follow the banner without an argument or with --help.
std::string Usage(Program program);
std::string ConvertedLine(int studies);
// evfix's line after loading a conversion file of `entries` entries.
std::string TableLine(int entries);
// The end of a completed evfix run: the converted line, both problem counts
// and, when there are problems, the hint.
std::string EvfixSummary(int studies, int unknown, int longLines);
// A system error code in a report: "I/O error N." with each platform's code.
Text ErrorCode(int onLinux, int onWindows);
// The error report for a failed I/O check, the address masked.
Text IoReport(Program program, const Text& message);
Text OutOfMemoryReport(Program program);

// ---- Faults ----

Fault On(const std::string& file, const std::string& call, int error = EIO);
Fault AfterCalls(Fault f, long long calls);
Fault AfterBytes(Fault f, long long bytes);
Fault Times(Fault f, long long times);
// Reads or writes of at most `bytes` each, and no failure.
Fault Chunks(const std::string& file, const std::string& call, long long bytes);

// ---- Arranging ----

std::function<void(const fs::path&)> Symlink(std::string target, std::string name);
std::function<void(const fs::path&)> HardLink(std::string existing, std::string name);
std::function<void(const fs::path&)> MakeReadOnly(std::string name);
// Feeds `pieces` into the named pipe `name` once the program opens it,
// pausing between pieces so that each arrives in a read of its own.
Alongside FeedFifo(std::string name, std::vector<std::string> pieces);

// ---- Running ----

// The built program for `platform`.
fs::path ProgramPath(Program program, const Platform& platform);
// The folder of the Windows programs, when the tests are to run them.
std::optional<fs::path> WindowsPrograms();
// The Windows programs under Wine; only when WindowsPrograms() gives a folder.
Platform WinePlatform();
// The folder of the programs built for 64-bit ARM Linux, when the tests are
// to run them.
std::optional<fs::path> Aarch64Programs();
// Those programs under qemu's user-mode emulator; only when Aarch64Programs()
// gives a folder.
Platform Aarch64Platform();
// A path of this machine as the Windows programs see it (drive Z: is the root).
std::string WindowsPath(const fs::path& path);
// Starts a program of `platform` with `setup`, through the platform's runner
// if it has one; Wine's prefix is prepared on first use.
Outcome LaunchOn(const Platform& platform, const fs::path& program,
                 const std::vector<std::string>& args, Setup setup);
Process StartOn(const Platform& platform, const fs::path& program,
                const std::vector<std::string>& args, Setup setup);

// Runs the case and checks the console, the exit status and every file.
void RunCase(const Case& c, const Platform& platform);

// The cases, grouped: the table (run on both platforms unless a row is
// Linux-only; cases/) and the cases that exist on Windows alone (windows/).
const std::vector<Case>& CaseTable();
const std::vector<Case>& WindowsOnlyCases();
// Registers the Windows checks that are no single run: the programs' imports,
// and whole databases converted as the Linux programs convert them
// (windows/windows_checks.cpp).
void RegisterWindowsChecks(const Platform& wine);

}  // namespace velmora
