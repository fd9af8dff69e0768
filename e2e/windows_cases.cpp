// windows_cases.cpp: what exists on Windows alone, run against the Windows
// programs under Wine: path forms with drives and backslashes, raw command
// lines, files that another Windows process holds open with a share mode,
// and the read-only attribute. Besides the rows: the programs import system
// DLLs only, and convert whole databases exactly as the Linux programs do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_compare.h"
#include "e2e_case.h"
#include "test_files.h"

namespace {

using namespace std::string_literals;

const std::string kWhiteIn = "[Event \"NoS\"]\r\n[White \"Alpha, B. GammaCD\"]\r\n1.e4 *\r\n";
const std::string kWhiteOut = "[Event \"NoS\"]\r\n[White \"Alpha_Gamma, B._CD\"]\r\n1.e4 *\r\n";
const std::string kEarlier = "earlier\r\n";
const std::string kTable = "XY Example Chess Review\r\n";

// Another Windows process opens `name` of the case's directory ("exclusive":
// no sharing; "reading" or "writing" while others may read) and keeps it
// open until the run is over.
Alongside ShareHold(std::string name, std::string access) {
  return [=](const fs::path& dir) {
    const Platform wine = WinePlatform();
    const fs::path release = dir.string() + ".release";
    Setup setup{.dir = dir, .stdoutKind = Stdout::kPipe, .timeout = std::chrono::seconds(180)};
    Process holder = StartOn(wine, wine.programs / "wine_helper.exe",
                             {"hold", WindowsPath(dir / name), access, WindowsPath(release)}, setup);
    EXPECT_TRUE(holder.AwaitOutput("held")) << "the helper could not hold " << name;
    return std::jthread([holder = std::move(holder), release](std::stop_token stop) mutable {
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      WriteBytes(release, "");
      const Run run = holder.Wait();
      EXPECT_EQ(0, run.status) << "the holding helper";
      fs::remove(release);
    });
  };
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const std::string converted = ConvertedLine(1);
  const auto add = [&](std::string_view group, Case c) {
    c.group = group;
    cases.push_back(std::move(c));
  };

  // new.pgn goes beside the input, whatever the current directory; a quoted
  // argument with blanks names one file; a second argument is ignored.
  const struct {
    std::string_view name;
    std::string input, cwd, argument;
  } paths[] = {
      {"quoted_argument_with_blanks", "data dir/my db.pgn", "", "data dir\\my db.pgn"},
      {"relative_path_with_backslash", "sub/in.pgn", "", "sub\\in.pgn"},
      {"relative_path_up_with_backslashes", "up/in.pgn", "work", "..\\up\\in.pgn"},
      {"drive_relative_path_on_the_current_drive", "here/in.pgn", "here", "Z:in.pgn"},
      {"absolute_path_with_drive", "x/in.pgn", "elsewhere", "@DIR@\\x\\in.pgn"},
      {"absolute_path_with_drive_and_slashes", "x/in.pgn", "elsewhere", "@DIR@/x/in.pgn"},
      {"absolute_path_without_drive", "x/in.pgn", "elsewhere", "@DIR_NO_DRIVE@\\x\\in.pgn"},
  };
  for (const auto& p : paths) {
    const std::string folder = fs::path(p.input).parent_path().string();
    add("Paths", {.name = p.name, .program = wh, .args = {p.argument, "ignored.pgn"}, .cwd = p.cwd,
                  .dirs = {p.cwd}, .files = {{p.input, kWhiteIn}}, .console = converted,
                  .after = {{folder + "/new.pgn", kWhiteOut}}});
  }
  // D:in.pgn names in.pgn in the current directory of drive D: (its root
  // here), not in the process's current directory on Z:, and so does D:new.pgn.
  add("Paths", {.name = "drive_relative_path_on_another_drive", .program = wh, .args = {"D:in.pgn"},
                .cwd = "cwd", .dirs = {"cwd"}, .files = {{"drive d/in.pgn", kWhiteIn}},
                .arrange = [](const fs::path& dir) {
                  const fs::path drive = WinePlatform().programs / "wine-prefix" / "dosdevices" / "d:";
                  fs::remove(drive);
                  fs::create_symlink(dir / "drive d", drive);
                },
                .console = converted, .after = {{"drive d/new.pgn", kWhiteOut}}});
  add("Paths", {.name = "evfix_database_in_another_directory", .program = ev,
                .args = {"..\\data dir\\in.pgn"}, .cwd = "cwd",
                .files = {{"data dir/in.pgn", "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n"},
                          {"cwd/evfix.txt", kTable}},
                .console = TableLine(1) + EvfixSummary(2, 1, 0),
                .after = {{"data dir/new.pgn", "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n"},
                          {"cwd/troubles.txt", "unknown: QQ\r\n"}}});

  // Raw command lines, as another Windows program starts the programs:
  // quotes anywhere in an argument, a program path with a blank in it.
  const std::string program = ReadBytes(WinePlatform().programs / "whfix.exe");
  const struct {
    std::string_view name;
    std::string line;
  } raw[] = {
      {"quoted_program_path", "\"@DIR@\\bin dir\\whfix.exe\" \"data dir\\my db.pgn\" second.pgn"},
      {"quotes_inside_an_argument", "\"@DIR@\\bin dir\\whfix.exe\"   data\" \"dir\\my\" \"db.pgn"},
      {"tabs_and_an_unclosed_quote", "\"@DIR@\\bin dir\\whfix.exe\"\t\"data dir\\my db.pgn"},
  };
  for (const auto& r : raw) {
    add("CommandLine", {.name = r.name, .program = wh, .args = {r.line}, .rawCommandLine = true,
                        .files = {{"data dir/my db.pgn", kWhiteIn}, {"bin dir/whfix.exe", program}},
                        .console = converted, .after = {{"data dir/new.pgn", kWhiteOut}}});
  }

  // Stops in Windows path forms; an earlier new.pgn stays as it was.
  const struct {
    std::string_view name;
    std::string argument, message;
  } stops[] = {
      {"missing_directory_with_backslash", "nodir\\in.pgn", "Input PGN database not found\n"},
      {"the_input_is_new_pgn_in_capitals", "NEW.PGN", "Cannot create new.pgn.\n"},
      {"the_input_is_dot_backslash_new_pgn", ".\\new.pgn", "Cannot create new.pgn.\n"},
  };
  for (const auto& s : stops) {
    add("Paths", {.name = s.name, .program = wh, .args = {s.argument},
                  .files = {{"new.pgn", kEarlier}}, .status = 1, .console = CrLf(s.message)});
  }

  add("ReadOnly", {.name = "new_pgn_read_only_by_attribute", .program = wh,
                   .files = {{"in.pgn", kWhiteIn}, {"new.pgn", kWhiteIn}},
                   .arrange = [](const fs::path& dir) {
                     const Run run = LaunchOn(WinePlatform(), "cmd", {"/c", "attrib", "+r", "new.pgn"},
                                              {.dir = dir, .stdoutKind = Stdout::kNullDevice});
                     EXPECT_EQ(0, run.status) << "attrib +r";
                   },
                   .status = 1, .console = CrLf("Cannot create new.pgn.\n")});

  // Files that another Windows process holds open. A program that holds a
  // file without sharing, or that writes it, keeps the run from reading it;
  // one that reads it keeps the run from replacing it; reading beside
  // another reader is allowed.
  const struct {
    std::string_view name;
    Program program;
    std::string file, access;
    std::string console;
    std::map<std::string, FileState> after;
    int status = 1;  // a stop with its message
  } holds[] = {
      {"input_held_without_sharing", wh, "in.pgn", "exclusive", CrLf("Input PGN database not found\n"), {}},
      {"input_held_by_a_writer", wh, "in.pgn", "writing", CrLf("Input PGN database not found\n"), {}},
      {"input_held_by_another_reader", wh, "in.pgn", "reading", converted, {{"new.pgn", kWhiteOut}}, 0},
      {"new_pgn_held_without_sharing", wh, "new.pgn", "exclusive", CrLf("Cannot create new.pgn.\n"), {}},
      {"new_pgn_held_by_a_reader", wh, "new.pgn", "reading", CrLf("Cannot create new.pgn.\n"), {}},
      {"evfix_txt_held_without_sharing", ev, "evfix.txt", "exclusive",
       CrLf("Error reading evfix.txt. Does it exist?\n"), {}},
      {"troubles_txt_held_by_a_reader", ev, "troubles.txt", "reading",
       TableLine(1) + CrLf("Cannot create troubles.txt.\n"), {{"new.pgn", ""}}},
  };
  for (const auto& h : holds) {
    std::map<std::string, std::string> files = {{"evfix.txt", kTable}, {"in.pgn", kWhiteIn}};
    if (!files.contains(h.file)) files[h.file] = kEarlier;
    add("ShareModes", {.name = h.name, .program = h.program, .files = files,
                       .alongside = ShareHold(h.file, h.access), .status = h.status,
                       .console = h.console, .after = h.after});
  }
  return cases;
}

// ---- Checks that are no single run ----

// Self-contained programs: nothing imported but DLLs that every Windows has.
void ExpectSystemImportsOnly(const fs::path& program) {
  const TempDir dir;
  const Run run = Launch("x86_64-w64-mingw32-objdump", {"-p", program.string()},
                         {.dir = dir.path(), .stdoutKind = Stdout::kPipe});
  ASSERT_EQ(0, run.status) << run.failure;
  int imports = 0;
  const std::string marker = "DLL Name: ";
  for (std::size_t at = run.console.find(marker); at != std::string::npos;
       at = run.console.find(marker, at + 1)) {
    const std::size_t end = run.console.find('\n', at);
    std::string dll = run.console.substr(at + marker.size(), end - at - marker.size());
    for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(dll == "kernel32.dll" || dll == "msvcrt.dll") << "imports " << dll;
    ++imports;
  }
  EXPECT_LT(0, imports) << "no imports found";
}

// A database of 3000 studies that also holds every kind of byte, lines
// ended by CR alone and LF alone, a 100 kB line, and a Ctrl-Z followed by
// text that must never be read; it spans several read and write buffers.
std::string GeneratedDatabase() {
  const std::string examples = ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "studies.pgn");
  std::string db;
  for (int i = 0; i < 10; ++i) db += examples;
  db += "[Event \"ChR 12 {odd\001\377\351 bytes}\"]\r[White \"Beta, Q. Alpha Zeta, X. Y.GammaHI\"]\n";
  db += "[White \"" + std::string(100000, 'w') + ", A. Omega\"]\r\n";
  for (int c = 1; c < 256; ++c) {
    if (c != '\r' && c != 26) db += static_cast<char>(c);
  }
  db += "\r\n[Event \"Vel 3.c\"]\r\n\x1a[Event \"never read\"]\r\n";
  return db;
}

// Both programs convert `database` with the example conversion file; the
// Windows program's console and files must equal the Linux program's.
void ExpectSameAsLinux(const Platform& wine, Program program, const std::string& database) {
  const std::string table = ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "evfix.txt");
  const Platform linux{.name = "Linux"};
  std::map<std::string, std::string> results[2];
  std::string consoles[2];
  const Platform* platforms[2] = {&linux, &wine};
  for (int side = 0; side < 2; ++side) {
    const TempDir dir;
    WriteBytes(dir.path() / "in.pgn", database);
    WriteBytes(dir.path() / "evfix.txt", table);
    const Run run = LaunchOn(*platforms[side], ProgramPath(program, *platforms[side]), {"in.pgn"},
                             {.dir = dir.path(), .stdoutKind = Stdout::kPipe});
    EXPECT_EQ(0, run.status) << platforms[side]->name;
    consoles[side] = run.console;
    for (const char* name : {"in.pgn", "new.pgn", "troubles.txt"}) {
      if (fs::exists(dir.path() / name)) results[side][name] = ReadBytes(dir.path() / name);
    }
  }
  EXPECT_TRUE(SameBytes(consoles[0], consoles[1])) << "console";
  EXPECT_TRUE(SameBytes(database, results[1]["in.pgn"])) << "the input";
  EXPECT_EQ(program == ev ? 3u : 2u, results[1].size());
  for (const auto& [name, bytes] : results[0]) EXPECT_TRUE(SameBytes(bytes, results[1][name])) << name;
}

template <typename Body>
void RegisterCheck(const std::string& name, Body body) {
  testing::RegisterTest("Wine/Programs", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                        [body]() -> testing::Test* {
                          struct Check : testing::Test {
                            explicit Check(Body b) : body(b) {}
                            void TestBody() override { body(); }
                            Body body;
                          };
                          return new Check(body);
                        });
}

}  // namespace

const std::vector<Case>& WindowsOnlyCases() {
  static const std::vector<Case> cases = Cases();
  return cases;
}

void RegisterWindowsChecks(const Platform& wine) {
  for (const Program program : {wh, ev}) {
    const std::string name = program == wh ? "whfix" : "evfix";
    RegisterCheck(name + "_imports_system_dlls_only",
                  [=] { ExpectSystemImportsOnly(ProgramPath(program, wine)); });
    RegisterCheck(name + "_converts_the_examples_as_on_linux", [=] {
      ExpectSameAsLinux(wine, program, ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "studies.pgn"));
    });
    RegisterCheck(name + "_converts_a_generated_database_as_on_linux",
                  [=] { ExpectSameAsLinux(wine, program, GeneratedDatabase()); });
  }
}
