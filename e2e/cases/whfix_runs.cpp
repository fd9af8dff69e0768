// whfix_runs.cpp: whole runs of whfix: rewriting, copying, progress, paths and its stops.
#include <string>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

void AddWhfixRuns(const Group& add) {
  // Every byte but CR: the LF among them ends a line, and the Ctrl-Z is left out.
  std::string allBytes, allBytesOut;
  for (int c = 0; c < 256; ++c) {
    if (c == '\r') continue;
    allBytes += static_cast<char>(c);
    if (c == '\n') allBytesOut += '\r';
    // The Ctrl-Z between two bytes of text ends their line.
    allBytesOut += c == 26 ? std::string("\r\n") : std::string(1, static_cast<char>(c));
  }
  const std::string everyByte = "1.e4\r\n" + allBytes +
                                "\r\n[White \"\xc4\xff, \x80. Gamma\xc4"
                                "CD\"]\r\n";
  const std::string names(200000, 'a');
  const std::string lfOnly = "[Black \"x\"]\n[White \"Alpha, B. GammaCD\"]\n";
  const std::string longLine = "[White \"Alpha, B. " + names + "CD\"]\r\n" + lfOnly;

  add({.name = "usage_without_argument_touches_nothing",
       .program = wh,
       .args = {},
       .files = {{"new.pgn", "earlier"}},
       .status = 1,
       .console = kWhfixUsage});
  add({.name = "rewrites_white_lines_and_copies_the_rest",
       .program = wh,
       .files = {{"in.pgn", kMixedInput}, {"new.pgn", "an earlier run's output, replaced"}},
       .console = ConvertedLine(5),
       .after = {{"new.pgn", kMixedOutput}}});
  add({.name = "bytes_of_every_kind_pass_through",
       .program = wh,
       .files = {{"in.pgn", everyByte}},
       .console = ConvertedLine(1),
       .after = {{"new.pgn",
                  "1.e4\r\n" + allBytesOut + "\r\n[White \"\xc4\xff_Gamma\xc4, \x80._CD\"]\r\n"}}});
  // A long CR LF line, then lines that end in a lone LF: each is a line.
  add({.name = "long_lines_and_lf_only_files",
       .program = wh,
       .files = {{"in.pgn", longLine}},
       .console = ConvertedLine(2),
       .after = {{"new.pgn", "[White \"Alpha_" + names + ", B._CD\"]\r\n" + "[Black \"x\"]\r\n" +
                                 kWhiteOut}}});
  // A quoted argument with blanks names one file; a second argument is
  // named as ignored; new.pgn goes beside the input, not into the current
  // directory.
  add({.name = "arguments_and_paths",
       .program = wh,
       .args = {"../data dir/my db.pgn", "ignored.pgn"},
       .cwd = "work",
       .dirs = {"work"},
       .files = {{"data dir/my db.pgn", kWhiteIn}},
       .console = CrLf("Ignored: ignored.pgn\n") + ConvertedLine(1),
       .after = {{"data dir/new.pgn", kWhiteOut}}});

  const struct {
    std::string_view name;
    int lines;
    std::string progress;
  } progress[] = {{"progress_none_for_0_lines", 0, ""},
                  {"progress_none_for_999_lines", 999, ""},
                  {"progress_at_1000_lines", 1000, "1000\n"},
                  {"progress_at_2000_lines", 2000, "1000\n2000\n"},
                  {"progress_at_2999_lines", 2999, "1000\n2000\n"}};
  for (const auto& p : progress) {
    std::string input, output;
    for (int i = 0; i < p.lines; ++i) {
      input += "[White \"Alpha, B. GammaCD\"]\r\n1.e4 *\r\n";
      output += "[White \"Alpha_Gamma, B._CD\"]\r\n1.e4 *\r\n";
    }
    add({.name = p.name,
         .program = wh,
         .files = {{"in.pgn", input}},
         .console = CrLf(p.progress) + ConvertedLine(p.lines),
         .after = {{"new.pgn", output}}});
  }
  // Progress lines through a pipe, which is no console either.
  {
    const Database db = WhiteLines(2000);
    add({.name = "progress_through_a_pipe",
         .program = wh,
         .files = {{"in.pgn", db.input}},
         .stdoutKind = Stdout::kPipe,
         .console = Progress(2000) + ConvertedLine(2000),
         .after = {{"new.pgn", db.output}}});
  }

  // Each stop before new.pgn is created leaves an earlier new.pgn untouched,
  // and one that comes after leaves the input untouched.
  const struct {
    std::string_view name;
    std::string arg;
    std::string message;
    std::string_view linuxOnly;
  } stops[] = {
      {"stop_missing_input", "missing.pgn", "Input PGN database not found\n", {}},
      {"stop_missing_directory", "nodir/in.pgn", "Input PGN database not found\n", {}},
      {"stop_directory_as_input", "sub", "Input PGN database not found\n", {}},
      {"stop_empty_argument", "", "Input PGN database not found\n", {}},
      {"stop_input_is_new_pgn", "new.pgn", "Cannot create new.pgn.\n", {}},
      {"stop_input_through_a_symlink_named_new_pgn",
       "link/new.pgn",
       "Cannot create new.pgn.\n",
       {}},
  };
  for (const auto& s : stops) {
    add({.name = s.name,
         .program = wh,
         .args = {s.arg},
         .dirs = {"sub", "link"},
         .files = {{"new.pgn", kEarlierNew}},
         .arrange = Symlink("../new.pgn", "link/new.pgn"),
         .status = 1,
         .console = CrLf(s.message),
         .after = {{"link/new.pgn", kEarlierNew}},
         .linuxOnly = s.linuxOnly});
  }

  // new.pgn is another name of the input, or protected: it is not emptied.
  const std::string cannotCreate = CrLf("Cannot create new.pgn.\n");
  add({.name = "new_pgn_is_a_symlink_to_the_input",
       .program = wh,
       .files = {{"in.pgn", kWhiteIn}},
       .arrange = Symlink("in.pgn", "new.pgn"),
       .status = 1,
       .console = cannotCreate,
       .after = {{"new.pgn", kWhiteIn}}});
  add({.name = "new_pgn_is_a_hard_link_to_the_input",
       .program = wh,
       .files = {{"in.pgn", kWhiteIn}},
       .arrange = HardLink("in.pgn", "new.pgn"),
       .status = 1,
       .console = cannotCreate,
       .after = {{"new.pgn", kWhiteIn}}});
  add({.name = "new_pgn_is_read_only",
       .program = wh,
       .files = {{"in.pgn", kWhiteIn}, {"new.pgn", kWhiteIn}},
       .arrange = MakeReadOnly("new.pgn"),
       .status = 1,
       .console = cannotCreate});
  add({.name = "new_pgn_is_a_directory",
       .program = wh,
       .dirs = {"new.pgn"},
       .files = {{"in.pgn", kWhiteIn}},
       .status = 1,
       .console = cannotCreate});
}

const RegisteredGroup kGroup("Whfix", AddWhfixRuns);

}  // namespace

}  // namespace velmora
