// paths.cpp: path forms of Windows: drives, drive-relative paths, backslashes
// and quoted arguments with blanks, and the stops they lead to.
#include <string>
#include <string_view>

#include "e2e/cases/fixtures.h"
#include "e2e/windows/windows_groups.h"

namespace velmora {

namespace {

void AddPaths(const Group& add) {
  const std::string converted = ConvertedLine(1);

  // new.pgn goes beside the input, whatever the current directory; a quoted
  // argument with blanks names one file; a second argument is named as
  // ignored.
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
    add({.name = p.name,
         .program = wh,
         .args = {p.argument, "ignored.pgn"},
         .cwd = p.cwd,
         .dirs = {p.cwd},
         .files = {{p.input, kWhiteGame}},
         .console = CrLf("Ignored: ignored.pgn\n") + converted,
         .after = {{folder + "/new.pgn", kWhiteGameOut}}});
  }
  // D:in.pgn names in.pgn in the current directory of drive D: (its root
  // here), not in the process's current directory on Z:, and so does D:new.pgn.
  add({.name = "drive_relative_path_on_another_drive",
       .program = wh,
       .args = {"D:in.pgn"},
       .cwd = "cwd",
       .dirs = {"cwd"},
       .files = {{"drive d/in.pgn", kWhiteGame}},
       .arrange =
           [](const fs::path& dir) {
             const fs::path drive = WinePlatform().programs / "wine-prefix" / "dosdevices" / "d:";
             fs::remove(drive);
             fs::create_symlink(dir / "drive d", drive);
           },
       .console = converted,
       .after = {{"drive d/new.pgn", kWhiteGameOut}}});
  add({.name = "evfix_database_in_another_directory",
       .program = ev,
       .args = {"..\\data dir\\in.pgn"},
       .cwd = "cwd",
       .files = {{"data dir/in.pgn", "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n"},
                 {"cwd/evfix.txt", kOneEntryTable}},
       .console = TableLine(1) + EvfixSummary(2, 1, 0),
       .after = {{"data dir/new.pgn", "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n"},
                 {"cwd/troubles.txt", "unknown: QQ\r\n"}}});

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
    add({.name = s.name,
         .program = wh,
         .args = {s.argument},
         .files = {{"new.pgn", kEarlierFile}},
         .status = 1,
         .console = CrLf(s.message)});
  }
  add({.name = "the_input_is_new_pgn_in_a_unicode_folder",
       .program = wh,
       .args = {"Задачи 🏆\\NEW.PGN"},
       .files = {{"Задачи 🏆/new.pgn", kEarlierFile}},
       .status = 1,
       .console = CrLf("Cannot create new.pgn.\n")});
}

const WindowsGroup kGroup(1, "Paths", AddPaths);

}  // namespace

}  // namespace velmora
