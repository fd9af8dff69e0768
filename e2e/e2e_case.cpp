// e2e_case.cpp: running one row of the case table on one platform, and the
// texts and arrangements that rows are written with.
#include "e2e_case.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support/byte_compare.h"
#include "test_support/test_files.h"

namespace velmora {

namespace {

const fs::path kInjectPath = FAULT_INJECT_PATH;

// The folders of other platforms' programs that the build names, if any.
#ifndef VELMORA_WINDOWS_PROGRAMS_DEFAULT
#define VELMORA_WINDOWS_PROGRAMS_DEFAULT nullptr
#endif
#ifndef VELMORA_AARCH64_PROGRAMS_DEFAULT
#define VELMORA_AARCH64_PROGRAMS_DEFAULT nullptr
#endif

// The folder that the environment variable `name` gives, or else `fallback`
// (the build's setting); none when both are empty.
std::optional<fs::path> ProgramsFolder(const char* name, const char* fallback) {
  const char* dir = std::getenv(name);
  if (dir == nullptr) dir = fallback;
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return fs::absolute(dir);
}

// qemu's own mappings, its buffer of translated code among them, take some
// 270 MB of address space before the program has any.
constexpr std::uint64_t kQemuAddressSpace = 512ull << 20;

// The address in an error report, checked to be eight uppercase hex digits
// and replaced by "########" so that reports can be compared whole.
std::string MaskAddress(std::string console) {
  const std::size_t exception = console.find("Exception ");
  if (exception == std::string::npos) return console;
  const std::size_t at = console.find(" at ", exception);
  if (at == std::string::npos || at + 12 > console.size()) return console;
  for (std::size_t i = at + 4; i < at + 12; ++i) {
    const char c = console[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return console;
  }
  console.replace(at + 4, 8, "########");
  return console;
}

// The case's directory as the programs see it.
std::string DirAs(const fs::path& dir, const Platform& platform, bool withDrive) {
  if (!platform.windows) return dir.string();
  const std::string path = WindowsPath(dir);
  return withDrive ? path : path.substr(2);
}

// Rows name the case's directory, unknown when they are written, as @DIR@
// (with the drive on Windows) or @DIR_NO_DRIVE@.
std::string Place(std::string text, const fs::path& dir, const Platform& platform) {
  const std::pair<std::string, std::string> tokens[] = {
      {"@DIR_NO_DRIVE@", DirAs(dir, platform, false)}, {"@DIR@", DirAs(dir, platform, true)}};
  for (const auto& [token, value] : tokens) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
      text.replace(at, token.size(), value);
      at += value.size();
    }
  }
  return text;
}

// The files of `dir` and below, by relative path; a symbolic link counts as
// the regular file it leads to and is left out otherwise.
std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    std::error_code ignored;
    if (!fs::is_regular_file(it->path(), ignored)) continue;
    files[it->path().lexically_relative(dir).string()] = ReadBytes(it->path());
  }
  return files;
}

void ExpectFiles(const Case& c, const fs::path& dir, const Platform& platform) {
  std::map<std::string, FileState> want;
  for (const auto& [name, bytes] : c.files) want[name] = Place(bytes, dir, platform);
  for (const auto& [name, state] : c.after) want[name] = state;
  if (platform.windows) {
    for (const auto& [name, state] : c.windowsAfter) want[name] = state;
  }
  std::map<std::string, std::string> got = FilesIn(dir);
  for (const auto& [name, state] : want) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    if (!state) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << name << " should not exist";
      continue;
    }
    const auto found = got.find(name);
    if (found == got.end()) {
      ADD_FAILURE() << name << " is missing or no regular file";
      continue;
    }
    EXPECT_TRUE(SameBytes(*state, found->second));
    got.erase(found);
  }
  for (const auto& [name, bytes] : got) {
    ADD_FAILURE() << "unexpected file " << name << " of " << bytes.size() << " bytes";
  }
}

std::vector<int> TakeHolds(const Case& c, const fs::path& dir) {
  std::vector<int> held;
  for (const Hold& hold : c.holds) {
    const int fd = ::open((dir / hold.name).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_LE(0, fd) << hold.name;
    EXPECT_EQ(0, ::flock(fd, hold.operation | LOCK_NB)) << hold.name;
    held.push_back(fd);
  }
  return held;
}

void AddFault(const Fault& f, const fs::path& tee, Setup& setup) {
  setup.env["LD_PRELOAD"] = kInjectPath.string();
  setup.env["VELMORA_FAULT_FILE"] = f.file;
  setup.env["VELMORA_FAULT_CALL"] = f.call;
  setup.env["VELMORA_FAULT_ERRNO"] = std::to_string(f.error);
  setup.env["VELMORA_FAULT_AFTER_CALLS"] = std::to_string(f.afterCalls);
  setup.env["VELMORA_FAULT_AFTER_BYTES"] = std::to_string(f.afterBytes);
  setup.env["VELMORA_FAULT_TIMES"] = std::to_string(f.times);
  setup.env["VELMORA_FAULT_CHUNK"] = std::to_string(f.chunk);
  if (!tee.empty()) setup.env["VELMORA_FAULT_TEE"] = tee.string();
  // A sanitized program accepts a library loaded ahead of its runtime.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setup.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
}

// Wine's own prefix, beside the Windows programs, made once for every test
// process that uses it; a lock keeps parallel tests from making it twice.
void PrepareWine(const Platform& platform, Setup& setup) {
  const fs::path prefix = platform.programs / "wine-prefix";
  setup.env["WINEPREFIX"] = prefix.string();
  setup.env["WINEARCH"] = "win64";
  setup.env["WINEDEBUG"] = "-all";
  // Wine reads the arguments and the file names of this machine, which the
  // tests write as UTF-8, in the character set of the locale: a UTF-8 one,
  // whatever the tests run under, so a name reaches the programs as the
  // intended UTF-16.
  setup.env["LC_ALL"] = "C.UTF-8";
  // No Mono or Gecko: the programs need neither, and asking would stop the run.
  setup.env["WINEDLLOVERRIDES"] = "mscoree,mshtml=";
  static bool ready = false;
  if (ready) return;
  const int lock =
      ::open((platform.programs / "wine-prefix.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_LE(0, lock);
  ASSERT_EQ(0, ::flock(lock, LOCK_EX));
  Setup boot = setup;
  boot.dir = platform.programs;
  boot.stdoutKind = Stdout::kNullDevice;
  boot.limits = {};
  boot.timeout = std::chrono::seconds(300);
  if (!fs::exists(prefix / "system.reg")) {
    const Outcome run = Launch("wineboot", {"-i"}, boot);
    EXPECT_EQ("", run.failure);
    EXPECT_EQ(0, run.status) << "wineboot -i";
    // The server that wineboot started ends on its own once its last
    // process has: waited for here, so that the one below is the server
    // the runs meet, not a second call that finds wineboot's still there.
    (void)Launch("wineserver", {"-w"}, boot);
  }
  // One server for every run, kept until .ci/windows.sh ends it: a server
  // left to end on its own, seconds after its last client, can drop the
  // connection of a run that starts just then ("recvmsg: Connection reset by
  // peer"), and that run shows no console at all. A second call finds the
  // server running and leaves it be.
  (void)Launch("wineserver", {"-p"}, boot);
  ::close(lock);
  ready = true;
}

}  // namespace

namespace {

// The programs of this build, by name, from the build's program table.
struct BuiltProgram {
  std::string_view name;
  std::string_view path;
};
constexpr BuiltProgram kBuiltPrograms[] = {
#include "built_programs.inc"
};

// The texts of the programs, from each program's ProgramText
// (NAME_texts writes each at build time, see program_texts.cpp).
struct ProgramTexts {
  std::string_view name;
  std::string_view title;
  std::string_view description;
  std::vector<std::string_view> usage;
};
const ProgramTexts kProgramTexts[] = {
#include "program_texts.inc"
};

const ProgramTexts& TextsOf(Program program) {
  for (const ProgramTexts& texts : kProgramTexts) {
    if (texts.name == program) return texts;
  }
  ADD_FAILURE() << "no program " << program << " in this build";
  static const ProgramTexts none = {};
  return none;
}

}  // namespace

std::vector<Program> BuiltPrograms() {
  std::vector<Program> programs;
  for (const BuiltProgram& built : kBuiltPrograms) programs.push_back(built.name);
  return programs;
}

std::string TitleLine(Program program) {
  return std::string(TextsOf(program).title) + "\r\n";
}

std::string Banner(Program program) {
  const ProgramTexts& texts = TextsOf(program);
  return std::string(texts.title) + "\r\n" + std::string(texts.description) + "\r\n\r\n";
}

std::string Usage(Program program) {
  std::string usage;
  for (const std::string_view line : TextsOf(program).usage) usage.append(line).append("\r\n");
  return usage;
}

std::string ConvertedLine(int studies) {
  return CrLf("Database converted " + std::to_string(studies) + " studies.\n");
}

std::string TableLine(int entries) {
  return CrLf("The conversion file evfix.txt read, " + std::to_string(entries) + " lines.\n");
}

std::string EvfixSummary(int studies, int unknown, int longLines) {
  std::string text = "Not converted sources: " + std::to_string(unknown) + "\n" +
                     "Long sources: " + std::to_string(longLines) + "\n";
  if (unknown > 0 || longLines > 0)
    text += "There are some problems, read the troubles.txt file.\n";
  return ConvertedLine(studies) + CrLf(text);
}

Text ErrorCode(int onLinux, int onWindows) {
  return {"I/O error " + std::to_string(onLinux) + ".",
          "I/O error " + std::to_string(onWindows) + "."};
}

namespace {
Text Report(Program program, const std::string& kind, const Text& message) {
  const std::string name(program);
  const auto head = [&](const std::string& module) {
    return "Exception " + kind + " in module " + module + " at ########.\n";
  };
  return Text(head(name), head(name + ".exe")) + message + "\r\n";
}
}  // namespace

Text IoReport(Program program, const Text& message) {
  return Report(program, "IoError", message);
}

Text OutOfMemoryReport(Program program) {
  return Report(program, "OutOfMemory", "Out of memory.");
}

Fault On(const std::string& file, const std::string& call, int error) {
  return {.file = file, .call = call, .error = error};
}
Fault AfterCalls(Fault f, long long calls) {
  f.afterCalls = calls;
  return f;
}
Fault AfterBytes(Fault f, long long bytes) {
  f.afterBytes = bytes;
  return f;
}
Fault Times(Fault f, long long times) {
  f.times = times;
  return f;
}
Fault Chunks(const std::string& file, const std::string& call, long long bytes) {
  return {.file = file, .call = call, .chunk = bytes};
}

std::function<void(const fs::path&)> Symlink(std::string target, std::string name) {
  return [=](const fs::path& d) { fs::create_symlink(target, d / name); };
}
std::function<void(const fs::path&)> HardLink(std::string existing, std::string name) {
  return [=](const fs::path& d) { fs::create_hard_link(d / existing, d / name); };
}
std::function<void(const fs::path&)> MakeReadOnly(std::string name) {
  return [=](const fs::path& d) {
    fs::permissions(d / name,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  };
}

Alongside FeedFifo(std::string name, std::vector<std::string> pieces) {
  return [=](const fs::path& dir) {
    const fs::path path = dir / name;
    return std::jthread([path, pieces] {
      int fd = -1;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, 0);
      for (const std::string& piece : pieces) {
        if (::write(fd, piece.data(), piece.size()) < 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
      ::close(fd);
    });
  };
}

std::string WindowsPath(const fs::path& path) {
  std::string windows = "Z:" + fs::absolute(path).string();
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

Platform WinePlatform() {
  return {.name = "Wine",
          .windows = true,
          .programs = *WindowsPrograms(),
          .runner = {"wine"},
          .preloadReachesProgram = false};
}

// The emulator of a cross-build, as its toolchain file names it: one word a
// line in emulator.txt of the build's folder.
std::vector<std::string> EmulatorOf(const fs::path& build) {
  std::vector<std::string> words;
  std::istringstream lines(ReadBytes(build / "emulator.txt"));
  for (std::string word; std::getline(lines, word);) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

Platform Aarch64Platform() {
  return {.name = "Aarch64",
          .programs = *Aarch64Programs(),
          .runner = EmulatorOf(*Aarch64Programs()),
          .preloadReachesProgram = false,
          .runnerAddressSpace = kQemuAddressSpace};
}

fs::path ProgramPath(Program program, const Platform& platform) {
  const std::string name(program);
  if (platform.windows) return platform.programs / (name + ".exe");
  if (!platform.programs.empty()) return platform.programs / name;
  for (const BuiltProgram& built : kBuiltPrograms) {
    if (built.name == program) return built.path;
  }
  ADD_FAILURE() << "no program " << name << " in this build";
  return name;
}

std::optional<fs::path> WindowsPrograms() {
  return ProgramsFolder("VELMORA_WINDOWS_PROGRAMS", VELMORA_WINDOWS_PROGRAMS_DEFAULT);
}

std::optional<fs::path> Aarch64Programs() {
  return ProgramsFolder("VELMORA_AARCH64_PROGRAMS", VELMORA_AARCH64_PROGRAMS_DEFAULT);
}

Process StartOn(const Platform& platform, const fs::path& program,
                const std::vector<std::string>& args, Setup setup) {
  if (platform.windows) {
    PrepareWine(platform, setup);
    // Wine starts its server and loads its libraries first: minutes, not seconds.
    setup.timeout = std::max(setup.timeout, std::chrono::seconds(120));
  }
  if (platform.runner.empty()) return Start(program, args, setup);
  std::vector<std::string> command(platform.runner.begin() + 1, platform.runner.end());
  command.push_back(program.string());
  command.insert(command.end(), args.begin(), args.end());
  return Start(platform.runner.front(), command, setup);
}

Outcome LaunchOn(const Platform& platform, const fs::path& program,
                 const std::vector<std::string>& args, Setup setup) {
  return StartOn(platform, program, args, std::move(setup)).Wait();
}

void RunCase(const Case& c, const Platform& platform) {
#ifdef VELMORA_SANITIZED
  if (c.limits.addressSpace != 0) {
    GTEST_SKIP() << "an address-space limit cannot work under the sanitizers' shadow memory";
  }
#endif
  const TempDir dir;
  const TempDir scratch;  // the console file, outside the case's directory
  if (platform.windows) {
    Setup wine;
    PrepareWine(platform, wine);  // before arranging, which may change the prefix
  }
  for (const std::string& sub : c.dirs) fs::create_directories(dir.path() / sub);
  for (const auto& [name, bytes] : c.files) {
    fs::create_directories((dir.path() / name).parent_path());
    WriteBytes(dir.path() / name, Place(bytes, dir.path(), platform));
  }
  if (c.arrange) c.arrange(dir.path());

  Setup setup{
      .dir = dir.path() / c.cwd, .stdoutKind = c.stdoutKind, .limits = c.limits, .umask = c.umask};
  setup.env["VELMORA_FAULT_*"] = std::nullopt;
  setup.env["LD_PRELOAD"] = std::nullopt;
  fs::path tee;
  if (c.stdoutKind == Stdout::kFile) {
    setup.stdoutFile =
        c.stdoutFile.empty() ? scratch.path() / "console" : dir.path() / c.stdoutFile;
  }
  if (c.fault) {
    if (c.stdoutKind == Stdout::kNullDevice) tee = scratch.path() / "console.tee";
    AddFault(*c.fault, tee, setup);
  }
  if (platform.windows && c.wineAddressSpace != 0) setup.limits.addressSpace = c.wineAddressSpace;
  if (setup.limits.addressSpace != 0) setup.limits.addressSpace += platform.runnerAddressSpace;
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Place(arg, dir.path(), platform));

  const std::vector<int> held = TakeHolds(c, dir.path());
  std::jthread beside = c.alongside ? c.alongside(dir.path()) : std::jthread();
  fs::path program = ProgramPath(c.program, platform);
  if (c.rawCommandLine) {
    WriteBytes(scratch.path() / "command.txt", args.at(0));
    program = platform.programs / "wine_helper.exe";
    args = {"run", WindowsPath(scratch.path() / "command.txt")};
  }
  Outcome run = LaunchOn(platform, program, args, setup);
  if (beside.joinable()) {
    beside.request_stop();
    beside.join();
  }
  for (const int fd : held) ::close(fd);
  if (!tee.empty()) run.console = ReadBytes(tee);

  EXPECT_EQ("", run.failure);
  EXPECT_FALSE(run.hung) << "the run did not end within " << setup.timeout.count() << " s";
  EXPECT_EQ(0, run.signal) << "ended by a signal";
  EXPECT_EQ(c.status, run.status);
  const std::string want =
      (c.banner ? Banner(c.program) : "") + Place(c.console.On(platform), dir.path(), platform);
  EXPECT_TRUE(SameBytes(want, MaskAddress(run.console))) << "console";
  ExpectFiles(c, dir.path(), platform);
}

}  // namespace velmora
