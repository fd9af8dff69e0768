// run_program.cpp: starting the built programs through the shell.
#include "run_program.h"

#include <sys/wait.h>

#include <cstdlib>

// Wraps `text` in single quotes and turns each quote inside it into '\'' (close, escaped quote,
// reopen), so "it's" becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

RunResult RunIn(const fs::path& dir, const fs::path& program, const std::string& args) {
  const fs::path consoleFile = dir / "console.out";
  // The cd comes first, so relative paths in `args` resolve inside `dir`; `args` goes in as given,
  // so the caller does its own quoting.
  const std::string command = "cd " + ShellQuote(dir.string()) + " && " +
                              ShellQuote(program.string()) + " " + args + " > " +
                              ShellQuote(consoleFile.string()) + " </dev/null";
  const int raw = std::system(command.c_str());
  RunResult result;
  // The status stays -1 when system() itself fails or the shell did not exit normally.
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.console = ReadBytes(consoleFile);
  // Removing console.out leaves only the files the run itself made in `dir` for the test to check.
  fs::remove(consoleFile);
  return result;
}

RunResult RunWithArgument(const fs::path& dir, const fs::path& program, const std::string& arg) {
  return RunIn(dir, program, ShellQuote(arg));
}

// Puts a CR before every LF without looking at what came before it, so "a\r\n" becomes "a\r\r\n".
std::string CrLf(const std::string& lines) {
  std::string out;
  for (const char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string ConvertedLine(int studies) {
  return CrLf("Database converted " + std::to_string(studies) + " studies.\n");
}

std::string TableLine(int entries) {
  return CrLf("The conversion file evfix.txt read, " + std::to_string(entries) + " lines.\n");
}

std::string EvfixSummary(int studies, int unknown, int longLines) {
  std::string text = "Not converted sources: " + std::to_string(unknown) + "\n" +
                     "Long sources: " + std::to_string(longLines) + "\n";
  if (unknown > 0 || longLines > 0) text += "There are some problems, read the troubles.txt file.\n";
  return ConvertedLine(studies) + CrLf(text);
}

std::string Banner(const fs::path& program) {
  // rfind from position 0 is a prefix test: any file name that does not begin with "whfix" gets
  // the evfix banner.
  const bool whfix = program.filename().string().rfind("whfix", 0) == 0;
  return whfix ? CrLf("Whfix " VELMORA_VERSION " - Velmora co-author converter\n"
                      "Conversion of Velmora coauthor names\n\n")
               : CrLf("Evfix " VELMORA_VERSION " - Velmora source name converter\n"
                      "Conversion of Velmora sources into the full source names\n\n");
}
