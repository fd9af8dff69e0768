// windows.cpp: what exists on Windows alone, run against the Windows
// programs under Wine: path forms with drives and backslashes, file names
// outside every one-byte code page, raw command lines, files that another
// Windows process holds open with a share mode, the read-only, hidden and
// system attributes, and standard output redirected into the run's own files
// by a Unix shell or cmd, or not given at all.
// Besides the rows: the programs import system DLLs only and reach files
// through the UTF-16 functions, Wine hands the tests' UTF-8 arguments over as
// the intended UTF-16, and the programs convert whole databases, also in
// folders and files of such names, exactly as the Linux programs do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/e2e_case.h"
#include "test_support/byte_compare.h"
#include "test_support/test_files.h"

namespace velmora {

namespace {

// `name` in `folder`, both relative with "/" between folders.
std::string In(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Names that no one-byte code page holds: Cyrillic, Greek, CJK, emoji
// outside the Basic Multilingual Plane (a surrogate pair in UTF-16), and
// blanks among them, as the database's file name, as the folder that
// receives new.pgn, and as the current folder. The argument is written as on
// Windows; the test hands it to wine as UTF-8, which Wine passes on as UTF-16
// (wine_passes_utf8_arguments_as_utf16 checks that), and the program must
// find the file of that name.
struct UnicodeLayout {
  std::string_view name = {};
  std::string input = {};     // the database, below the case's directory
  std::string cwd = {};       // the current folder, which holds evfix.txt
  std::string argument = {};  // @DIR@ is the case's directory
};
const UnicodeLayout kUnicodeLayouts[] = {
    {"cyrillic_file_name", "Задачи.pgn", "", "Задачи.pgn"},
    {"cyrillic_folder", "Задачи/in.pgn", "", "Задачи\\in.pgn"},
    {"greek_file_name", "Μελέτες.pgn", "", "Μελέτες.pgn"},
    {"greek_folder", "Μελέτες/in.pgn", "", "Μελέτες\\in.pgn"},
    {"cjk_file_name", "棋譜.pgn", "", "棋譜.pgn"},
    {"cjk_folder", "棋譜/in.pgn", "", "棋譜\\in.pgn"},
    {"emoji_file_name", "♞🏆.pgn", "", "♞🏆.pgn"},
    {"emoji_folder", "♞🏆/in.pgn", "", "♞🏆\\in.pgn"},
    {"blanks_in_a_file_name", "Этюды 2024 года.pgn", "", "Этюды 2024 года.pgn"},
    {"blanks_in_a_folder", "Мои этюды/in.pgn", "", "Мои этюды\\in.pgn"},
    {"every_script_in_one_path", "Задачи/Μελέτες/棋譜 ♞🏆.pgn", "", "Задачи\\Μελέτες\\棋譜 ♞🏆.pgn"},
    {"slashes_between_the_folders", "棋譜/♞🏆/in.pgn", "", "棋譜/♞🏆/in.pgn"},
    {"absolute_path_with_drive", "Задачи/棋譜/in.pgn", "elsewhere", "@DIR@\\Задачи\\棋譜\\in.pgn"},
    {"current_folder_of_such_a_name", "Μελέτες/in.pgn", "Задачи 🏆", "..\\Μελέτες\\in.pgn"},
};

// Another Windows process opens `name` of the case's directory ("exclusive":
// no sharing; "reading" or "writing" while others may read) and keeps it
// open until the run is over.
Alongside ShareHold(std::string name, std::string access) {
  return [=](const fs::path& dir) {
    const Platform wine = WinePlatform();
    const fs::path release = dir.string() + ".release";
    Setup setup{.dir = dir, .stdoutKind = Stdout::kPipe, .timeout = std::chrono::seconds(180)};
    Process holder =
        StartOn(wine, wine.programs / "wine_helper.exe",
                {"hold", WindowsPath(dir / name), access, WindowsPath(release)}, setup);
    EXPECT_TRUE(holder.AwaitOutput("held")) << "the helper could not hold " << name;
    return std::jthread([holder = std::move(holder), release](std::stop_token stop) mutable {
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      WriteBytes(release, "");
      const Outcome run = holder.Wait();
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
    add("Paths", {.name = p.name,
                  .program = wh,
                  .args = {p.argument, "ignored.pgn"},
                  .cwd = p.cwd,
                  .dirs = {p.cwd},
                  .files = {{p.input, kWhiteGame}},
                  .console = converted,
                  .after = {{folder + "/new.pgn", kWhiteGameOut}}});
  }
  // D:in.pgn names in.pgn in the current directory of drive D: (its root
  // here), not in the process's current directory on Z:, and so does D:new.pgn.
  add("Paths", {.name = "drive_relative_path_on_another_drive",
                .program = wh,
                .args = {"D:in.pgn"},
                .cwd = "cwd",
                .dirs = {"cwd"},
                .files = {{"drive d/in.pgn", kWhiteGame}},
                .arrange =
                    [](const fs::path& dir) {
                      const fs::path drive =
                          WinePlatform().programs / "wine-prefix" / "dosdevices" / "d:";
                      fs::remove(drive);
                      fs::create_symlink(dir / "drive d", drive);
                    },
                .console = converted,
                .after = {{"drive d/new.pgn", kWhiteGameOut}}});
  add("Paths",
      {.name = "evfix_database_in_another_directory",
       .program = ev,
       .args = {"..\\data dir\\in.pgn"},
       .cwd = "cwd",
       .files = {{"data dir/in.pgn", "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n"},
                 {"cwd/evfix.txt", kOneEntryTable}},
       .console = TableLine(1) + EvfixSummary(2, 1, 0),
       .after = {{"data dir/new.pgn", "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n"},
                 {"cwd/troubles.txt", "unknown: QQ\r\n"}}});

  // Each name as the database and its folder, for both programs; evfix
  // reads evfix.txt and writes troubles.txt in the current folder.
  for (const UnicodeLayout& u : kUnicodeLayouts) {
    const std::string folder = fs::path(u.input).parent_path().string();
    add("UnicodeNames", {.name = u.name,
                         .program = wh,
                         .args = {u.argument},
                         .cwd = u.cwd,
                         .dirs = {u.cwd},
                         .files = {{u.input, kWhiteGame}},
                         .console = converted,
                         .after = {{In(folder, "new.pgn"), kWhiteGameOut}}});
    // Rows keep views of their names; a deque never moves what it holds.
    static std::deque<std::string> evfixNames;
    evfixNames.push_back("evfix_" + std::string(u.name));
    add("UnicodeNames",
        {.name = evfixNames.back(),
         .program = ev,
         .args = {u.argument},
         .cwd = u.cwd,
         .dirs = {u.cwd},
         .files = {{u.input, kSmallEvent}, {In(u.cwd, "evfix.txt"), kOneEntryTable}},
         .console = TableLine(1) + EvfixSummary(2, 1, 0),
         .after = {{In(folder, "new.pgn"), kSmallEventOut},
                   {In(u.cwd, "troubles.txt"), kSmallEventProblems}}});
  }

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
    add("CommandLine",
        {.name = r.name,
         .program = wh,
         .args = {r.line},
         .rawCommandLine = true,
         .files = {{"data dir/my db.pgn", kWhiteGame}, {"bin dir/whfix.exe", program}},
         .console = converted,
         .after = {{"data dir/new.pgn", kWhiteGameOut}}});
  }

  // A raw command line in UTF-16 (written here as UTF-8, which wine_helper
  // turns into UTF-16 itself): the program in a folder of such a name, the
  // argument in another.
  add("CommandLine",
      {.name = "unicode_program_folder_and_argument",
       .program = wh,
       .args = {"\"@DIR@\\Программы ♞\\whfix.exe\" \"Задачи\\棋譜 🏆.pgn\""},
       .rawCommandLine = true,
       .files = {{"Задачи/棋譜 🏆.pgn", kWhiteGame}, {"Программы ♞/whfix.exe", program}},
       .console = converted,
       .after = {{"Задачи/new.pgn", kWhiteGameOut}}});

  // The error report names the program's own file, whatever its name and
  // folder: the first line of troubles.txt goes to a full disk.
  const std::string evfixProgram = ReadBytes(WinePlatform().programs / "evfix.exe");
  const struct {
    std::string_view name;
    std::string programFile, module;
  } modules[] = {
      {"renamed_program_reports_its_own_name", "bin/Задачи 🏆.exe", "Задачи 🏆.exe"},
      {"program_in_a_unicode_folder_reports_its_file_name", "Программы 棋譜/evfix.exe",
       "evfix.exe"},
  };
  for (const auto& m : modules) {
    std::string line = "\"@DIR@\\" + m.programFile + "\" in.pgn";
    for (char& c : line) {
      if (c == '/') c = '\\';
    }
    add("ErrorReport", {.name = m.name,
                        .program = ev,
                        .args = {line},
                        .rawCommandLine = true,
                        .files = {{"evfix.txt", kOneEntryTable},
                                  {"in.pgn", "[Event \"QQ\"]\r\n"},
                                  {m.programFile, evfixProgram}},
                        .arrange = Symlink("/dev/full", "troubles.txt"),
                        .status = 1,
                        .console = TableLine(1) + "Exception IoError in module " + m.module +
                                   " at ########.\nI/O error 112.\r\n",
                        .after = {{"new.pgn", ""}}});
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
    add("Paths", {.name = s.name,
                  .program = wh,
                  .args = {s.argument},
                  .files = {{"new.pgn", kEarlierFile}},
                  .status = 1,
                  .console = CrLf(s.message)});
  }
  add("Paths", {.name = "the_input_is_new_pgn_in_a_unicode_folder",
                .program = wh,
                .args = {"Задачи 🏆\\NEW.PGN"},
                .files = {{"Задачи 🏆/new.pgn", kEarlierFile}},
                .status = 1,
                .console = CrLf("Cannot create new.pgn.\n")});

  // An existing new.pgn that Windows would not replace by a normal file:
  // read-only, hidden or a system file.
  const struct {
    std::string_view name;
    std::string attribute;
  } attributes[] = {
      {"new_pgn_read_only_by_attribute", "+r"},
      {"new_pgn_hidden_by_attribute", "+h"},
      {"new_pgn_a_system_file_by_attribute", "+s"},
  };
  for (const auto& a : attributes) {
    add("ReadOnly", {.name = a.name,
                     .program = wh,
                     .files = {{"in.pgn", kWhiteGame}, {"new.pgn", kWhiteGame}},
                     .arrange =
                         [attribute = a.attribute](const fs::path& dir) {
                           const Outcome run = LaunchOn(
                               WinePlatform(), "cmd", {"/c", "attrib", attribute, "new.pgn"},
                               {.dir = dir, .stdoutKind = Stdout::kNullDevice});
                           EXPECT_EQ(0, run.status) << "attrib " << attribute;
                         },
                     .status = 1,
                     .console = CrLf("Cannot create new.pgn.\n")});
  }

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
      {"input_held_without_sharing",
       wh,
       "in.pgn",
       "exclusive",
       CrLf("Input PGN database not found\n"),
       {}},
      {"input_held_by_a_writer",
       wh,
       "in.pgn",
       "writing",
       CrLf("Input PGN database not found\n"),
       {}},
      {"input_held_by_another_reader",
       wh,
       "in.pgn",
       "reading",
       converted,
       {{"new.pgn", kWhiteGameOut}},
       0},
      {"new_pgn_held_without_sharing",
       wh,
       "new.pgn",
       "exclusive",
       CrLf("Cannot create new.pgn.\n"),
       {}},
      {"new_pgn_held_by_a_reader", wh, "new.pgn", "reading", CrLf("Cannot create new.pgn.\n"), {}},
      {"evfix_txt_held_without_sharing",
       ev,
       "evfix.txt",
       "exclusive",
       CrLf("Error reading evfix.txt. Does it exist?\n"),
       {}},
      {"troubles_txt_held_by_a_reader",
       ev,
       "troubles.txt",
       "reading",
       TableLine(1) + CrLf("Cannot create troubles.txt.\n"),
       {{"new.pgn", ""}}},
  };
  for (const auto& h : holds) {
    std::map<std::string, std::string> files = {{"evfix.txt", kOneEntryTable},
                                                {"in.pgn", kWhiteGame}};
    if (!files.contains(h.file)) files[h.file] = kEarlierFile;
    add("ShareModes", {.name = h.name,
                       .program = h.program,
                       .files = files,
                       .alongside = ShareHold(h.file, h.access),
                       .status = h.status,
                       .console = h.console,
                       .after = h.after});
  }
  // The share modes hold for names of every script.
  add("ShareModes", {.name = "unicode_input_held_by_a_writer",
                     .program = wh,
                     .args = {"Задачи\\棋譜 🏆.pgn"},
                     .files = {{"Задачи/棋譜 🏆.pgn", kWhiteGame}},
                     .alongside = ShareHold("Задачи/棋譜 🏆.pgn", "writing"),
                     .status = 1,
                     .console = CrLf("Input PGN database not found\n")});
  add("ShareModes", {.name = "unicode_input_held_by_another_reader",
                     .program = wh,
                     .args = {"Задачи\\棋譜 🏆.pgn"},
                     .files = {{"Задачи/棋譜 🏆.pgn", kWhiteGame}},
                     .alongside = ShareHold("Задачи/棋譜 🏆.pgn", "reading"),
                     .console = converted,
                     .after = {{"Задачи/new.pgn", kWhiteGameOut}}});
  add("ShareModes",
      {.name = "new_pgn_in_a_unicode_folder_held_by_a_reader",
       .program = wh,
       .args = {"Μελέτες ♞\\in.pgn"},
       .files = {{"Μελέτες ♞/in.pgn", kWhiteGame}, {"Μελέτες ♞/new.pgn", kEarlierFile}},
       .alongside = ShareHold("Μελέτες ♞/new.pgn", "reading"),
       .status = 1,
       .console = CrLf("Cannot create new.pgn.\n")});

  // Standard output redirected into the file that the run would create. A
  // Unix shell running the program under Wine hands the file over outside
  // every share mode (>), cmd holds it without sharing writes (>>); either
  // way the run stops before the file loses a byte and the console text
  // lands in it alone.
  const std::string whfixStop = CrLf("Cannot create new.pgn.\n");
  const std::string evfixStop = TableLine(1) + CrLf("Cannot create troubles.txt.\n");
  const struct {
    std::string_view name;
    Program program;
    std::string commandLine;  // through cmd; empty: the test's own redirection
    std::string cwd, argument, console;
    std::map<std::string, std::string> files;
    std::string consoleFile;  // the file that standard output goes to
    std::map<std::string, FileState> after;
  } redirections[] = {
      {"console_into_new_pgn_beside_a_database_in_a_folder",
       wh,
       "",
       "",
       "data dir\\in.pgn",
       whfixStop,
       {{"data dir/in.pgn", kWhiteGame}},
       "data dir/new.pgn",
       {{"data dir/new.pgn", Banner(wh) + whfixStop}}},
      {"evfix_console_into_troubles_txt_of_the_current_folder",
       ev,
       "",
       "cwd",
       "..\\data dir\\in.pgn",
       evfixStop,
       {{"data dir/in.pgn", kSmallEvent}, {"cwd/evfix.txt", kOneEntryTable}},
       "cwd/troubles.txt",
       {{"data dir/new.pgn", ""}, {"cwd/troubles.txt", Banner(ev) + evfixStop}}},
      {"console_appended_to_new_pgn_by_cmd",
       wh,
       "cmd /c bin\\whfix.exe in.pgn >> new.pgn",
       "",
       "",
       "",
       {{"in.pgn", kWhiteGame}, {"new.pgn", kEarlierFile}, {"bin/whfix.exe", program}},
       "",
       {{"new.pgn", kEarlierFile + Banner(wh) + whfixStop}}},
      {"evfix_console_appended_to_troubles_txt_by_cmd",
       ev,
       "cmd /c bin\\evfix.exe in.pgn >> troubles.txt",
       "",
       "",
       "",
       {{"in.pgn", kSmallEvent},
        {"evfix.txt", kOneEntryTable},
        {"troubles.txt", kEarlierTroubles},
        {"bin/evfix.exe", evfixProgram}},
       "",
       {{"new.pgn", ""}, {"troubles.txt", kEarlierTroubles + Banner(ev) + evfixStop}}},
  };
  for (const auto& r : redirections) {
    const bool byCmd = !r.commandLine.empty();
    add("StandardOutput", {.name = r.name,
                           .program = r.program,
                           .args = {byCmd ? r.commandLine : r.argument},
                           .rawCommandLine = byCmd,
                           .cwd = r.cwd,
                           .files = r.files,
                           .stdoutFile = r.consoleFile,
                           .status = 1,
                           .banner = !byCmd,
                           .console = byCmd ? "" : r.console,
                           .after = r.after});
  }

  // A character device may take both the console and new.pgn: cmd's NUL,
  // which Wine makes the same device as the Unix null device.
  add("StandardOutput", {.name = "console_on_nul_by_cmd_and_new_pgn_on_the_null_device",
                         .program = wh,
                         .args = {"cmd /c bin\\whfix.exe in.pgn > NUL"},
                         .rawCommandLine = true,
                         .files = {{"in.pgn", kWhiteGame}, {"bin/whfix.exe", program}},
                         .arrange = Symlink("/dev/null", "new.pgn"),
                         .banner = false});

  // A process that another Windows program started with no standard output
  // handle at all ends at once with status 1 and leaves every file as it
  // was, as one whose output a Unix shell closed does (Console rows).
  const std::string withoutOutput =
      "\"" + WindowsPath(WinePlatform().programs / "wine_helper.exe") + "\" without-output \"";
  for (const Program p : {wh, ev}) {
    add("StandardOutput",
        {.name = p == wh ? "whfix_started_without_standard_output"
                         : "evfix_started_without_standard_output",
         .program = p,
         .args = {withoutOutput + WindowsPath(ProgramPath(p, WinePlatform())) + "\" in.pgn"},
         .rawCommandLine = true,
         .files = {{"in.pgn", p == wh ? kWhiteGame : kSmallEvent},
                   {"evfix.txt", kOneEntryTable},
                   {"new.pgn", kEarlierNew},
                   {"troubles.txt", kEarlierTroubles}},
         .status = 1,
         .banner = false});
  }
  return cases;
}

// ---- Checks that are no single run ----

// What `program` imports, DLL by DLL, as objdump lists it.
std::map<std::string, std::vector<std::string>> Imports(const fs::path& program) {
  std::map<std::string, std::vector<std::string>> imports;
  const TempDir dir;
  const Outcome run = Launch("x86_64-w64-mingw32-objdump", {"-p", program.string()},
                             {.dir = dir.path(), .stdoutKind = Stdout::kPipe});
  EXPECT_EQ(0, run.status) << run.failure;
  const std::string marker = "DLL Name: ";
  std::vector<std::string>* functions = nullptr;
  std::size_t lineStart = 0;
  while (lineStart < run.console.size()) {
    std::size_t lineEnd = run.console.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = run.console.size();
    const std::string line = run.console.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (const std::size_t at = line.find(marker); at != std::string::npos) {
      std::string dll = line.substr(at + marker.size());
      for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      functions = &imports[dll];
    } else if (line.find_first_not_of(" \t") == std::string::npos) {
      functions = nullptr;  // the DLL's list ends at an empty line
    } else if (functions != nullptr) {
      // "\t<address>\t  <hint>  <name>": the name is the third word.
      std::istringstream words(line);
      std::string address, hint, name;
      if (words >> address >> hint >> name) functions->push_back(name);
    }
  }
  return imports;
}

// Self-contained programs: nothing imported but DLLs that every Windows has,
// as packaging/windows-dlls.txt lists them (one pattern a line), which the
// package check reads too.
void ExpectSystemImportsOnly(const fs::path& program) {
  // Each line is a name, or a name's beginning followed by ".*" (the list
  // is also read by grep as patterns).
  std::vector<std::string> allowed;
  std::istringstream lines(ReadBytes(VELMORA_WINDOWS_DLLS));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) allowed.push_back(line);
  }
  ASSERT_FALSE(allowed.empty()) << VELMORA_WINDOWS_DLLS;
  const auto matches = [](const std::string& dll, const std::string& pattern) {
    if (pattern.size() >= 2 && pattern.ends_with(".*")) {
      return dll.starts_with(pattern.substr(0, pattern.size() - 2));
    }
    return dll == pattern;
  };
  const auto imports = Imports(program);
  for (const auto& [dll, functions] : imports) {
    EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(),
                            [&](const std::string& pattern) { return matches(dll, pattern); }))
        << "imports " << dll;
  }
  EXPECT_LT(0u, imports.size()) << "no imports found";
}

// Every file name is reached through the UTF-16 functions: the ANSI ones
// would pass each name through the system's code page, which holds few.
void ExpectWideFileFunctions(const fs::path& program) {
  const auto imports = Imports(program);
  const auto found = imports.find("kernel32.dll");
  ASSERT_NE(imports.end(), found) << "no kernel32.dll imports";
  const std::set<std::string> functions(found->second.begin(), found->second.end());
  for (const char* wide :
       {"GetCommandLineW", "CreateFileW", "GetFileAttributesW", "GetModuleFileNameW"}) {
    EXPECT_TRUE(functions.contains(wide)) << "does not import " << wide;
  }
  for (const char* ansi :
       {"GetCommandLineA", "CreateFileA", "GetFileAttributesA", "GetFileAttributesExA",
        "GetModuleFileNameA", "FindFirstFileA", "GetFullPathNameA", "DeleteFileA", "MoveFileA",
        "CreateDirectoryA", "GetCurrentDirectoryA", "SetFileAttributesA"}) {
    EXPECT_FALSE(functions.contains(ansi)) << "imports " << ansi;
  }
}

// The tests hand arguments to wine as UTF-8 bytes; the Windows side must
// receive them as the intended UTF-16 characters, not as some code page's
// reading of those bytes. The compiler writes both forms of each name.
void ExpectUtf16Arguments(const Platform& wine) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } names[] = {
      {"Задачи", u"Задачи"},
      {"Μελέτες", u"Μελέτες"},
      {"棋譜", u"棋譜"},
      {"♞🏆", u"♞🏆"},
      {"Этюды 2024 года", u"Этюды 2024 года"},
  };
  std::vector<std::string> args = {"units"};
  std::string want;
  for (const auto& n : names) {
    args.push_back(n.utf8);
    for (std::size_t at = 0; at < n.utf16.size(); ++at) {
      char unit[8];
      std::snprintf(unit, sizeof unit, at == 0 ? "%04X" : " %04X",
                    static_cast<unsigned>(n.utf16[at]));
      want += unit;
    }
    want += "\r\n";
  }
  const TempDir dir;
  const Outcome run = LaunchOn(wine, wine.programs / "wine_helper.exe", args,
                               {.dir = dir.path(), .stdoutKind = Stdout::kPipe});
  EXPECT_EQ(0, run.status) << run.failure;
  // The helper's C runtime may end its lines in LF alone.
  std::string got = run.console;
  if (got.find('\r') == std::string::npos) got = CrLf(got);
  EXPECT_EQ(want, got);
}

// A database of 3000 studies that also holds every kind of byte, lines
// ended by CR alone and LF alone, a 100 kB line, and a Ctrl-Z followed by
// text that must never be read; it spans several read and write buffers.
std::string GeneratedDatabase() {
  const std::string examples = ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "studies.pgn");
  std::string db;
  for (int i = 0; i < 10; ++i) db += examples;
  db +=
      "[Event \"ChR 12 {odd\001\377\351 bytes}\"]\r[White \"Beta, Q. Alpha Zeta, X. Y.GammaHI\"]\n";
  db += "[White \"" + std::string(100000, 'w') + ", A. Omega\"]\r\n";
  for (int c = 1; c < 256; ++c) {
    if (c != '\r' && c != 26) db += static_cast<char>(c);
  }
  db += "\r\n[Event \"Vel 3.c\"]\r\n\x1a[Event \"never read\"]\r\n";
  return db;
}

// Every regular file below `dir`, by relative path.
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(dir).string()] = ReadBytes(entry.path());
  }
  return files;
}

// Both programs convert `database` with the example conversion file, placed
// as `layout` says; the Windows program's console, exit status and files
// must equal the Linux program's, which is given the same argument with "/"
// for "\\".
void ExpectSameAsLinux(const Platform& wine, Program program, const std::string& database,
                       const UnicodeLayout& layout = {.input = "in.pgn", .argument = "in.pgn"}) {
  const std::string table = ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "evfix.txt");
  const Platform linux{.name = "Linux"};
  std::map<std::string, std::string> results[2];
  std::string consoles[2];
  const Platform* platforms[2] = {&linux, &wine};
  for (int side = 0; side < 2; ++side) {
    const TempDir dir;
    fs::create_directories((dir.path() / layout.input).parent_path());
    fs::create_directories(dir.path() / layout.cwd);
    WriteBytes(dir.path() / layout.input, database);
    WriteBytes(dir.path() / layout.cwd / "evfix.txt", table);
    std::string argument = layout.argument;
    const std::string base = side == 0 ? dir.path().string() : WindowsPath(dir.path());
    if (const std::size_t at = argument.find("@DIR@"); at != std::string::npos)
      argument.replace(at, 5, base);
    if (side == 0) std::replace(argument.begin(), argument.end(), '\\', '/');
    const Outcome run =
        LaunchOn(*platforms[side], ProgramPath(program, *platforms[side]), {argument},
                 {.dir = dir.path() / layout.cwd, .stdoutKind = Stdout::kPipe});
    EXPECT_EQ(0, run.status) << platforms[side]->name;
    consoles[side] = run.console;
    results[side] = Tree(dir.path());
  }
  EXPECT_TRUE(SameBytes(consoles[0], consoles[1])) << "console";
  EXPECT_TRUE(SameBytes(database, results[1][layout.input])) << "the input";
  // The database, evfix.txt and new.pgn beside the database; troubles.txt
  // from evfix.
  const std::string newPgn = In(fs::path(layout.input).parent_path().string(), "new.pgn");
  EXPECT_TRUE(results[1].contains(newPgn)) << newPgn;
  EXPECT_EQ(program == ev ? 4u : 3u, results[1].size());
  EXPECT_EQ(results[0].size(), results[1].size());
  for (const auto& [name, bytes] : results[0])
    EXPECT_TRUE(SameBytes(bytes, results[1][name])) << name;
}

template <typename Body>
void RegisterCheck(const std::string& suite, const std::string& name, Body body) {
  testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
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
  const std::string programs = "Wine/Programs";
  RegisterCheck(programs, "wine_passes_utf8_arguments_as_utf16",
                [=] { ExpectUtf16Arguments(wine); });
  for (const Program program : {wh, ev}) {
    const std::string name = program == wh ? "whfix" : "evfix";
    RegisterCheck(programs, name + "_imports_system_dlls_only",
                  [=] { ExpectSystemImportsOnly(ProgramPath(program, wine)); });
    RegisterCheck(programs, name + "_reaches_files_through_the_utf16_functions",
                  [=] { ExpectWideFileFunctions(ProgramPath(program, wine)); });
    RegisterCheck(programs, name + "_converts_the_examples_as_on_linux", [=] {
      ExpectSameAsLinux(wine, program, ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "studies.pgn"));
    });
    RegisterCheck(programs, name + "_converts_a_generated_database_as_on_linux",
                  [=] { ExpectSameAsLinux(wine, program, GeneratedDatabase()); });
    // The examples in folders and files of every script, as on Linux.
    for (const UnicodeLayout& layout : kUnicodeLayouts) {
      RegisterCheck(
          "Wine/UnicodeNamesAsOnLinux", name + "_" + std::string(layout.name), [=, &layout] {
            ExpectSameAsLinux(wine, program,
                              ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "studies.pgn"), layout);
          });
    }
  }
}

}  // namespace velmora
