// command_line.cpp: raw command lines, as another Windows program starts the
// programs. Under Wine these rows join the case table's CommandLine group.
#include <string>
#include <string_view>

#include "e2e/cases/fixtures.h"
#include "e2e/windows/windows_fixtures.h"
#include "e2e/windows/windows_groups.h"

namespace velmora {

namespace {

void AddRawCommandLines(const Group& add) {
  const std::string converted = ConvertedLine(1);
  const std::string program = WindowsProgramBytes(wh);

  // Quotes anywhere in an argument, a program path with a blank in it; an
  // argument after the database is named as ignored.
  const struct {
    std::string_view name;
    std::string line;
    std::string ignored;
  } raw[] = {
      {"quoted_program_path", "\"@DIR@\\bin dir\\whfix.exe\" \"data dir\\my db.pgn\" second.pgn",
       CrLf("Ignored: second.pgn\n")},
      {"quotes_inside_an_argument", "\"@DIR@\\bin dir\\whfix.exe\"   data\" \"dir\\my\" \"db.pgn",
       ""},
      {"tabs_and_an_unclosed_quote", "\"@DIR@\\bin dir\\whfix.exe\"\t\"data dir\\my db.pgn", ""},
  };
  for (const auto& r : raw) {
    add({.name = r.name,
         .program = wh,
         .args = {r.line},
         .rawCommandLine = true,
         .files = {{"data dir/my db.pgn", kWhiteGame}, {"bin dir/whfix.exe", program}},
         .console = r.ignored + converted,
         .after = {{"data dir/new.pgn", kWhiteGameOut}}});
  }

  // A raw command line in UTF-16 (written here as UTF-8, which wine_helper
  // turns into UTF-16 itself): the program in a folder of such a name, the
  // argument in another.
  add({.name = "unicode_program_folder_and_argument",
       .program = wh,
       .args = {"\"@DIR@\\Программы ♞\\whfix.exe\" \"Задачи\\棋譜 🏆.pgn\""},
       .rawCommandLine = true,
       .files = {{"Задачи/棋譜 🏆.pgn", kWhiteGame}, {"Программы ♞/whfix.exe", program}},
       .console = converted,
       .after = {{"Задачи/new.pgn", kWhiteGameOut}}});
}

const WindowsGroup kGroup(3, "CommandLine", AddRawCommandLines);

}  // namespace

}  // namespace velmora
