// run_program.h: running a built program as a user would, in a directory of
// its own, with its console captured to a file.
#pragma once

#include <filesystem>
#include <string>

#include "test_files.h"
#include "version.h"

namespace fs = std::filesystem;

inline const fs::path kWhfixPath = WHFIX_PATH;
#ifdef EVFIX_PATH
inline const fs::path kEvfixPath = EVFIX_PATH;
#endif

// Single-quotes `text` for the shell.
std::string ShellQuote(const std::string& text);

struct RunResult {
  int status = -1;      // exit status, or -1 when the program did not exit
  std::string console;  // every byte the program wrote to standard output
};

// Runs `program` in `dir` with the shell-quoted arguments `args` (already
// quoted, so a test can pass none, several, or a redirection), console to
// console.out in `dir`.
RunResult RunIn(const fs::path& dir, const fs::path& program, const std::string& args);

// The same with one plain argument.
RunResult RunWithArgument(const fs::path& dir, const fs::path& program, const std::string& arg);

// The console lines a run prints before its own: title, description, empty.
std::string Banner(const fs::path& program);

// Text as the programs write it: every "\n" in `lines` becomes CR LF.
std::string CrLf(const std::string& lines);

// The console's "Database converted" line.
std::string ConvertedLine(int studies);

// evfix's console line after loading a conversion file of `entries` entries.
std::string TableLine(int entries);

// The end of a completed evfix run: the converted line, both problem counts
// and, when there are problems, the hint.
std::string EvfixSummary(int studies, int unknown, int longLines);
