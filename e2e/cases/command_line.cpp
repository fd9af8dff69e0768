// command_line.cpp: the command line: --help, --version and files of such names.
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/version.h"
#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// The texts of evfix and whfix, written out: their rows below fail when a
// program shows another title, description or usage, whatever its
// ProgramText says. Every other row takes the banner from the ProgramText of
// its program, as does a program that has no texts here.
struct WrittenTexts {
  Program program;
  std::string title;  // as --version shows it, and first in the banner
  std::string description;
  std::string usage;
};

const WrittenTexts* WrittenTextsOf(Program program) {
  static const WrittenTexts written[] = {
      {.program = wh,
       .title = "Whfix " VELMORA_VERSION " - Velmora co-author converter",
       .description = "Conversion of Velmora coauthor names",
       .usage = kWhfixUsage},
      {.program = ev,
       .title = "Evfix " VELMORA_VERSION " - Velmora source name converter",
       .description = "Conversion of Velmora sources into the full source names",
       .usage = kEvfixUsage},
  };
  for (const WrittenTexts& texts : written) {
    if (texts.program == program) return &texts;
  }
  return nullptr;
}

void AddCommandLine(const Group& add) {
  // First tries, for every program: --help and --version read, create and
  // change no file.
  for (const Program program : BuiltPrograms()) {
    const WrittenTexts* written = WrittenTextsOf(program);
    const std::string title = written ? CrLf(written->title + "\n") : TitleLine(program);
    const std::string banner =
        written ? CrLf(written->title + "\n" + written->description + "\n\n") : Banner(program);
    const std::string usage = written ? written->usage : Usage(program);
    const std::map<std::string, std::string> files = {
        {"in.pgn", kSmallWhite}, {"new.pgn", "earlier"}, {"troubles.txt", "earlier"}};
    // Rows keep views of their names; a deque never moves what it holds.
    static std::deque<std::string> names;
    const auto name = [&](std::string_view what) -> std::string_view {
      return names.emplace_back(std::string(program) + "_" + std::string(what));
    };
    // Asked for in the ways of either system, the usage ends with 0; shown
    // for want of an argument it ends with 1, so that a script stops.
    const struct {
      std::string_view name;
      std::vector<std::string> args;
      int status;
    } usages[] = {{"help", {"--help"}, 0},
                  {"dash_h", {"-h", "in.pgn"}, 0},
                  {"slash_question_mark", {"/?"}, 0},
                  {"no_argument", {}, 1}};
    for (const auto& u : usages) {
      add({.name = name(u.name),
           .program = program,
           .args = u.args,
           .files = files,
           .status = u.status,
           .banner = false,
           .console = banner + usage});
    }
    add({.name = name("version"),
         .program = program,
         .args = {"--version", "in.pgn"},
         .files = files,
         .banner = false,
         .console = title});
  }
  add({.name = "a_file_named_help_is_reached_as_dot_slash",
       .program = wh,
       .args = {"./--help"},
       .files = {{"--help", kWhiteIn}},
       .console = ConvertedLine(1),
       .after = {{"new.pgn", kWhiteOut}}});
  // Arguments after the database are named right after the banner and
  // left alone; the status is the run's.
  add({.name = "arguments_after_the_database_are_named",
       .program = wh,
       .args = {"in.pgn", "b.pgn", "two words", "--check"},
       .files = {{"in.pgn", kWhiteIn}, {"b.pgn", kWhiteIn}},
       .console = CrLf("Ignored: b.pgn two words --check\n") + ConvertedLine(1),
       .after = {{"new.pgn", kWhiteOut}}});
  add({.name = "arguments_after_the_checked_database_are_named",
       .program = ev,
       .args = {"--check", "in.pgn", "in.pgn"},
       .files = {{"in.pgn", "[Event \"XY\"]\r\n"}, {"evfix.txt", kTable}},
       .console = CrLf("Ignored: in.pgn\nNothing to report.\n")});
  add({.name = "arguments_after_a_missing_database_are_named_before_it_stops",
       .program = ev,
       .args = {"missing.pgn", "x"},
       .files = {{"evfix.txt", kTable}},
       .status = 1,
       .console = CrLf("Ignored: x\n") + TableLine(2) + CrLf("Input PGN database not found\n")});
  add({.name = "help_is_only_the_whole_argument",
       .program = wh,
       .args = {"--helpful"},
       .status = 1,
       .console = CrLf("Input PGN database not found\n")});
}

const RegisteredGroup kGroup("CommandLine", AddCommandLine);

}  // namespace

}  // namespace velmora
