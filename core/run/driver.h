// driver.h: the run shared by every tag program: banner, argument, paths,
// opening, the line loop, closing and summary, with the program's own steps
// at their places.
#pragma once

#include <string>
#include <string_view>

#include "core/run/run.h"
#include "core/run/tag_program.h"

namespace velmora {

// What the command line asks for, once the banner is out.
struct Command {
  bool check = false;  // --check PATH: a check instead of a run
  std::string path;    // the database
  std::string output;  // -o FILE: where a run writes; empty: new.pgn beside the database
};

// Writes the banner and answers what needs no file: --version (the title
// line alone), --help, -h and /? (the usage, status 0), no argument,
// --check or -o FILE without a database, -o without FILE and -o with
// --check (the usage, status 1); these end the process. Otherwise gives the
// database to convert or check, and names the arguments after it that it
// ignores.
[[nodiscard]] Command ReadCommand(const ProgramText& text, Run& run);

// Converts the database at `inputPath` with `program` into `outputPath`, as
// the user named it, or into new.pgn beside the database when it is empty.
// Ends the process with the exit status of the way the run ended.
[[noreturn]] void RunRewrite(TagProgram& program, Run& run, const std::string& inputPath,
                             const std::string& outputPath = {});

// The path of new.pgn: the input path's directory part, then "new.pgn".
[[nodiscard]] std::string OutputPath(std::string_view inputPath);

}  // namespace velmora
