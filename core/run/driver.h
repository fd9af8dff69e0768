// driver.h: the run shared by every tag program: banner, argument, paths,
// opening, the line loop, closing and summary, with the program's own steps
// at their places.
#pragma once

#include <string>
#include <string_view>

#include "core/run/run.h"
#include "core/run/tag_program.h"

namespace velmora {

// Runs `program` from the command line the run was started with. Ends the
// process with the exit status of the way the run ended.
[[noreturn]] void RunRewrite(TagProgram& program, Run& run);

// The check (--check PATH): reads what a run reads, writes no file, reports
// its findings and ends with exit status 0 (nothing to report), 2 (findings)
// or 1 (the files could not be read: the run's own messages).
[[noreturn]] void RunCheck(TagProgram& program, Run& run, const std::string& path);
// The check without its end: gives the exit status, 0 or 2. Stops the run
// only where the files cannot be read.
int CheckFiles(TagProgram& program, Run& run, const std::string& path, Findings& findings);

// The path of new.pgn: the input path's directory part, then "new.pgn".
[[nodiscard]] std::string OutputPath(std::string_view inputPath);

}  // namespace velmora
