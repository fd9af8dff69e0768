// standard_output.cpp: standard output redirected into the run's own files by
// a Unix shell or cmd, onto cmd's NUL, or not given at all.
#include <map>
#include <string>
#include <string_view>

#include "e2e/cases/fixtures.h"
#include "e2e/windows/windows_fixtures.h"
#include "e2e/windows/windows_groups.h"

namespace velmora {

namespace {

void AddStandardOutput(const Group& add) {
  const std::string program = WindowsProgramBytes(wh);
  const std::string evfixProgram = WindowsProgramBytes(ev);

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
    add({.name = r.name,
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
  add({.name = "console_on_nul_by_cmd_and_new_pgn_on_the_null_device",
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
    add({.name = p == wh ? "whfix_started_without_standard_output"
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
}

const WindowsGroup kGroup(7, "StandardOutput", AddStandardOutput);

}  // namespace

}  // namespace velmora
