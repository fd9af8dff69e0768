// whfix_program.cpp: the texts of Whfix and its rewriting step.
#include "whfix/whfix_program.h"

#include "core/version.h"

namespace velmora {
namespace {

// Each form of the command is one line, followed by a line on what it writes.
constexpr std::string_view kUsage[] = {
    "using: Whfix <input PGN name>",
    "       output is new.pgn",
    "       Whfix -o <output PGN name> <input PGN name>",
    "       writes the output there instead of new.pgn",
    "       Whfix --check <input PGN name>",
    "       reports what a conversion would do, writes no file",
};

// The title joins VELMORA_VERSION by literal concatenation, so that macro must expand to a string
// literal.
const ProgramText kText = {
    .titleLine = "Whfix " VELMORA_VERSION " - Velmora co-author converter",
    .descriptionLine = "Conversion of Velmora coauthor names",
    .usageLines = kUsage,
};

}  // namespace

// The reference stays valid after the call, since kText lives for the whole program.
const ProgramText& WhfixProgram::Text() const {
  return kText;
}

// The run is not needed here; `work` is reused from line to line, so its strings keep their room.
void WhfixProgram::Rewrite(std::string& line, Run&) {
  RewriteWhiteLine(line, work);
}

}  // namespace velmora
