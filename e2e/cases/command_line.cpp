// command_line.cpp: the command line: --help, --version and files of such names.
#include <string>
#include <vector>

#include "core/version.h"
#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

void AddCommandLine(const Group& add) {
  // First tries: --help and --version read, create and change no file.
  for (const Program program : {wh, ev}) {
    const std::string usage = program == wh ? kWhfixUsage : kEvfixUsage;
    const std::string title = program == wh
                                  ? "Whfix " VELMORA_VERSION " - Velmora co-author converter\n"
                                  : "Evfix " VELMORA_VERSION " - Velmora source name converter\n";
    const std::map<std::string, std::string> files = {
        {"in.pgn", kSmallWhite}, {"new.pgn", "earlier"}, {"troubles.txt", "earlier"}};
    // Asked for in the ways of either system, the usage ends with 0; shown
    // for want of an argument it ends with 1, so that a script stops.
    const struct {
      std::string_view whfixName, evfixName;
      std::vector<std::string> args;
      int status;
    } usages[] = {{"whfix_help", "evfix_help", {"--help"}, 0},
                  {"whfix_dash_h", "evfix_dash_h", {"-h", "in.pgn"}, 0},
                  {"whfix_slash_question_mark", "evfix_slash_question_mark", {"/?"}, 0},
                  {"whfix_no_argument", "evfix_no_argument", {}, 1}};
    for (const auto& u : usages) {
      add({.name = program == wh ? u.whfixName : u.evfixName,
           .program = program,
           .args = u.args,
           .files = files,
           .status = u.status,
           .console = usage});
    }
    add({.name = program == wh ? "whfix_version" : "evfix_version",
         .program = program,
         .args = {"--version", "in.pgn"},
         .files = files,
         .banner = false,
         .console = CrLf(title)});
  }
  add({.name = "a_file_named_help_is_reached_as_dot_slash",
       .program = wh,
       .args = {"./--help"},
       .files = {{"--help", kWhiteIn}},
       .console = ConvertedLine(1),
       .after = {{"new.pgn", kWhiteOut}}});
  add({.name = "help_is_only_the_whole_argument",
       .program = wh,
       .args = {"--helpful"},
       .status = 1,
       .console = CrLf("Input PGN database not found\n")});
}

const RegisteredGroup kGroup("CommandLine", AddCommandLine);

}  // namespace

}  // namespace velmora
