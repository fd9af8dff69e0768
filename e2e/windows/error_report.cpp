// error_report.cpp: the error report names the program's own file, whatever
// its name and folder.
#include <string>
#include <string_view>

#include "e2e/cases/fixtures.h"
#include "e2e/windows/windows_fixtures.h"
#include "e2e/windows/windows_groups.h"

namespace velmora {

namespace {

// The first line of troubles.txt goes to a full disk.
void AddErrorReport(const Group& add) {
  const std::string evfixProgram = WindowsProgramBytes(ev);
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
    add({.name = m.name,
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
}

const WindowsGroup kGroup(4, "ErrorReport", AddErrorReport);

}  // namespace

}  // namespace velmora
