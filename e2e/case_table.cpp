// case_table.cpp: the end-to-end cases of both programs, one row each. Rows
// run against the Linux programs and, under Wine, against the Windows ones,
// unless they are marked Linux-only. Faults come from the machine itself
// where it can make them (locks held by another process, descriptor, file
// size and memory limits, /dev/full, pipes) and otherwise from a preloaded
// library that fails read, write, close, flock or open on one named file.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_case.h"
#include "line_file.h"
#include "test_files.h"
#include "version.h"

namespace {

using namespace std::string_literals;

constexpr std::size_t kBlock = kWriteBufferSize;

const std::string kEarlierNew = "earlier new.pgn\r\n";
const std::string kEarlierTroubles = "earlier troubles\r\n";

// ---- Databases and conversion files ----

const std::string kWhiteIn = "[White \"Alpha, B. GammaCD\"]\r\n";
const std::string kWhiteOut = "[White \"Alpha_Gamma, B._CD\"]\r\n";

struct Database {
  std::string input;
  std::string output;
};

// `count` White lines; each becomes one line of kWhiteOut in new.pgn.
Database WhiteLines(int count) {
  Database db;
  for (int i = 0; i < count; ++i) {
    db.input += kWhiteIn;
    db.output += kWhiteOut;
  }
  return db;
}

// The White line during which the `blocks`-th buffer-full of new.pgn is
// handed over: the first whose output reaches that many buffers.
int LineFillingBlocks(std::size_t blocks) {
  return static_cast<int>((blocks * kBlock + kWhiteOut.size() - 1) / kWhiteOut.size());
}

std::string Progress(int studies) {
  std::string text;
  for (int n = 1000; n <= studies; n += 1000) text += std::to_string(n) + "\n";
  return CrLf(text);
}

// `text` with every "\n" made `end`.
std::string WithEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += end;
    } else {
      out += c;
    }
  }
  return out;
}

// A database that touches every rule of the copy: mixed line ends, bytes of
// every kind, lines that only look like White lines, a blank after a bracket,
// and Ctrl-Z bytes inside a line and at the end.
const std::string kMixedInput =
    "[Event \"XY 1990\"]\r\n"
    "[White \"Alpha, B. GammaCD\"]\r\n"
    "[Black \"Draw\"]\n"
    "[White \"Alpha, B.\"]\r"
    "[WhiteTitle \"x\"]\r\n"
    " [White \"Alpha, B. GammaCD\"]\r\n"
    "[white \"Alpha, B. GammaCD\"]\r\n"
    "[White \"\"]\r\n"
    "[White \"Alpha, B. Delta\"] \r\n"
    "\r\n"
    "1.e4 \xe9\xff\x01\t\x00 e5 *\r\n"
    "[Wh\x1aite \"  Alpha,   B.  GammaCD  \"]\r\n"
    "\x1a"s;
const std::string kMixedOutput =
    "[Event \"XY 1990\"]\r\n"
    "[White \"Alpha_Gamma, B._CD\"]\r\n"
    "[Black \"Draw\"]\r\n"
    "[White \"Alpha, B.\"]\r\n"
    "[WhiteTitle \"x\"]\r\n"
    " [White \"Alpha, B. GammaCD\"]\r\n"
    "[white \"Alpha, B. GammaCD\"]\r\n"
    "[White \"\"]\r\n"
    "[White \"Alpha_Delt, B._a\"] \r\n"
    "\r\n"
    "1.e4 \xe9\xff\x01\t\x00 e5 *\r\n"
    "[White \"Alpha_Gamma, B._CD\"]\r\n"s;

// Every kind of line end and a Ctrl-Z, for reads that cut them apart.
const std::string kMixedEnds =
    "a\r\r\nb\nc\rd\r\n[White \"Alpha, B. GammaCD\"]\r\n\r\n[White \"Alpha,\"]\r"
    "\x00\t\xff\r\x1a\n[Wh\x1aite \"Alpha, B. XYZ\"]\r\n\x1a"s;
const std::string kMixedEndsOut =
    "a\r\n\r\nb\r\nc\r\nd\r\n[White \"Alpha_Gamma, B._CD\"]\r\n\r\n[White \"Alpha\"]\r\n"
    "\x00\t\xff\r\n[White \"Alpha_, B._XYZ\"]\r\n"s;

const std::string kSmallWhite = "[White \"Alpha, B. GammaCD\"]\r\n[Black \"x\"]\r\n";
const std::string kSmallWhiteOut = "[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"x\"]\r\n";

const std::string kWhfixUsage = CrLf("using: Whfix <input PGN name>\n       output is new.pgn\n");
const std::string kEvfixUsage = CrLf(
    "using: Evfix <input PGN name>\n"
    "       output is new.pgn\n"
    "       and troubles.txt is created with problems description\n");

// The conversion file of the worked example: a comment, an entry with
// blanks around its name, an empty name and a repeated source.
const std::string kWorkedTable =
    "/* the worked example\r\n"
    "XY Example Chess Review\r\n"
    "ABC  Alpha Bulletin   \r\n"
    "QR \r\n"
    "QR Quiet Review\r\n"
    "XY Other Review /* a remark\r\n";

const std::string kTable = "/* sources\r\nXY Example Chess Review\r\nAB Alpha Bulletin\r\n";
const std::string kSmallEvent = "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n";
const std::string kSmallEventOut = "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n";
const std::string kSmallEventProblems = "unknown: QQ\r\n";

// Event lines whose source is a long unknown word: each gives an "unknown: "
// and a "to long: " line, so troubles.txt fills its buffer about twice as
// fast as new.pgn.
struct ProblemDatabase {
  std::string input;
  std::string problems;
};
ProblemDatabase LongUnknownEvents(int count) {
  const std::string source(1000, 'Q');
  const std::string line = "[Event \"" + source + "\"]";
  ProblemDatabase db;
  for (int i = 0; i < count; ++i) {
    db.input += line + "\r\n";
    db.problems += "unknown: " + source + "\r\n" + "to long: " + line + "\r\n";
  }
  return db;
}

// ---- Whfix: whole runs ----

void AddWhfixRuns(std::vector<Case>& cases) {
  // Every byte but CR: the LF among them ends a line, and the Ctrl-Z is left out.
  std::string allBytes, allBytesOut;
  for (int c = 0; c < 256; ++c) {
    if (c == '\r') continue;
    allBytes += static_cast<char>(c);
    if (c == '\n') allBytesOut += '\r';
    if (c != 26) allBytesOut += static_cast<char>(c);
  }
  const std::string everyByte =
      "1.e4\r\n" + allBytes + "\r\n[White \"\xc4\xff, \x80. Gamma\xc4" "CD\"]\r\n";
  const std::string names(200000, 'a');
  const std::string lfOnly = "[Black \"x\"]\n[White \"Alpha, B. GammaCD\"]\n";
  const std::string longLine = "[White \"Alpha, B. " + names + "CD\"]\r\n" + lfOnly;

  cases.push_back({.group = "Whfix", .name = "usage_without_argument_touches_nothing",
                   .program = wh, .args = {}, .files = {{"new.pgn", "earlier"}},
                   .console = kWhfixUsage});
  cases.push_back({.group = "Whfix", .name = "rewrites_white_lines_and_copies_the_rest",
                   .program = wh,
                   .files = {{"in.pgn", kMixedInput}, {"new.pgn", "an earlier run's output, replaced"}},
                   .console = ConvertedLine(5), .after = {{"new.pgn", kMixedOutput}}});
  cases.push_back({.group = "Whfix", .name = "bytes_of_every_kind_pass_through", .program = wh,
                   .files = {{"in.pgn", everyByte}},
                   .console = ConvertedLine(1),
                   .after = {{"new.pgn", "1.e4\r\n" + allBytesOut +
                                             "\r\n[White \"\xc4\xff_Gamma\xc4, \x80._CD\"]\r\n"}}});
  // A long CR LF line, then lines that end in a lone LF: each is a line.
  cases.push_back({.group = "Whfix", .name = "long_lines_and_lf_only_files", .program = wh,
                   .files = {{"in.pgn", longLine}},
                   .console = ConvertedLine(2),
                   .after = {{"new.pgn", "[White \"Alpha_" + names + ", B._CD\"]\r\n" +
                                             "[Black \"x\"]\r\n" + kWhiteOut}}});
  // A quoted argument with blanks names one file; a second argument is
  // ignored; new.pgn goes beside the input, not into the current directory.
  cases.push_back({.group = "Whfix", .name = "arguments_and_paths", .program = wh,
                   .args = {"../data dir/my db.pgn", "ignored.pgn"}, .cwd = "work", .dirs = {"work"},
                   .files = {{"data dir/my db.pgn", kWhiteIn}},
                   .console = ConvertedLine(1), .after = {{"data dir/new.pgn", kWhiteOut}}});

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
    cases.push_back({.group = "Whfix", .name = p.name, .program = wh, .files = {{"in.pgn", input}},
                     .console = CrLf(p.progress) + ConvertedLine(p.lines),
                     .after = {{"new.pgn", output}}});
  }
  // Progress lines through a pipe, which is no console either.
  {
    const Database db = WhiteLines(2000);
    cases.push_back({.group = "Whfix", .name = "progress_through_a_pipe", .program = wh,
                     .files = {{"in.pgn", db.input}}, .stdoutKind = Stdout::kPipe,
                     .console = Progress(2000) + ConvertedLine(2000), .after = {{"new.pgn", db.output}}});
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
      {"stop_input_through_a_symlink_named_new_pgn", "link/new.pgn", "Cannot create new.pgn.\n", {}},
  };
  for (const auto& s : stops) {
    cases.push_back({.group = "Whfix", .name = s.name, .program = wh, .args = {s.arg},
                     .dirs = {"sub", "link"},
                     .files = {{"new.pgn", kEarlierNew}},
                     .arrange = Symlink("../new.pgn", "link/new.pgn"),
                     .status = 1, .console = CrLf(s.message),
                     .after = {{"link/new.pgn", kEarlierNew}}, .linuxOnly = s.linuxOnly});
  }

  // new.pgn is another name of the input, or protected: it is not emptied.
  const std::string cannotCreate = CrLf("Cannot create new.pgn.\n");
  cases.push_back({.group = "Whfix", .name = "new_pgn_is_a_symlink_to_the_input", .program = wh,
                   .files = {{"in.pgn", kWhiteIn}}, .arrange = Symlink("in.pgn", "new.pgn"),
                   .status = 1, .console = cannotCreate, .after = {{"new.pgn", kWhiteIn}}});
  cases.push_back({.group = "Whfix", .name = "new_pgn_is_a_hard_link_to_the_input", .program = wh,
                   .files = {{"in.pgn", kWhiteIn}}, .arrange = HardLink("in.pgn", "new.pgn"),
                   .status = 1, .console = cannotCreate, .after = {{"new.pgn", kWhiteIn}}});
  cases.push_back({.group = "Whfix", .name = "new_pgn_is_read_only", .program = wh,
                   .files = {{"in.pgn", kWhiteIn}, {"new.pgn", kWhiteIn}},
                   .arrange = MakeReadOnly("new.pgn"), .status = 1, .console = cannotCreate});
  cases.push_back({.group = "Whfix", .name = "new_pgn_is_a_directory", .program = wh,
                   .dirs = {"new.pgn"}, .files = {{"in.pgn", kWhiteIn}}, .status = 1,
                   .console = cannotCreate});
}

// ---- Evfix: whole runs ----

void AddEvfixRuns(std::vector<Case>& cases) {
  cases.push_back({.group = "Evfix", .name = "usage_without_argument_needs_no_conversion_file",
                   .program = ev, .args = {}, .console = kEvfixUsage});

  // Every kind of line end, a blank after a bracket (set aside and written
  // back), and Ctrl-Z bytes inside a line and at the end.
  const std::string input =
      "[Event \"XY#12 3.p {version} @w\"]\r\n"
      "[White \"Alpha, B. GammaCD\"]\r\n"
      "[Event \"ABC 1-2.p XY\"]\n"
      "[Event \"QQ {a} 1.p\"]\r"
      "[Event \"XY#123 3.p {version} @w\"]\r\n"
      "[EventDate \"1990\"]\r\n"
      " [Event \"XY\"]\r\n"
      "[Event \"\"]\r\n"
      "[Event \"ABC#3 XY\"] \r\n"
      "1.e4 \xe9\x00 *\r\n"
      "[Event \"xy\"]\r\n"
      "[Ev\x1a" "ent \"XY\"]\r\n\x1a"s;
  const std::string output =
      "[Event \"Example Chess Review#12 3.p {version} @w\"]\r\n"
      "[White \"Alpha, B. GammaCD\"]\r\n"
      "[Event \"Example Chess Review-2.p 1-2.p\"]\r\n"
      "[Event \"QQ 1.p {a}\"]\r\n"
      "[Event \"Example Chess Review#123 3.p {version} @w\"]\r\n"
      "[EventDate \"1990\"]\r\n"
      " [Event \"XY\"]\r\n"
      "[Event \"\"]\r\n"
      "[Event \"Example Chess Review#3\"] \r\n"
      "1.e4 \xe9\x00 *\r\n"
      "[Event \"xy\"]\r\n"
      "[Event \"Example Chess Review\"]\r\n"s;
  const std::string problems =
      "unknown: QQ\r\n"
      "to long: [Event \"Example Chess Review#123 3.p {version} @w\"]\r\n"
      "unknown: \r\n"
      "unknown: xy\r\n";
  cases.push_back({.group = "Evfix", .name = "converts_event_lines_and_lists_problems", .program = ev,
                   .files = {{"evfix.txt", kWorkedTable}, {"in.pgn", input},
                             {"troubles.txt", "an earlier run's problems\r\n"}},
                   .console = TableLine(4) + EvfixSummary(8, 3, 1),
                   .after = {{"new.pgn", output}, {"troubles.txt", problems}}});

  // 2345 Event lines: 3 unconverted sources and 12 long lines.
  {
    std::string in, out, troubles;
    for (int i = 1; i <= 2345; ++i) {
      std::string value = "XY#" + std::to_string(i);
      std::string converted = "Example Chess Review#" + std::to_string(i);
      if (i % 1000 == 7) {
        value = "QQ";
        converted = "QQ";
        troubles += "unknown: QQ\r\n";
      } else if (i % 200 == 1) {
        value += " 1.p {a-much-longer-remark}";
        converted += " 1.p {a-much-longer-remark}";
        troubles += "to long: [Event \"" + converted + "\"]\r\n";
      }
      in += "[Event \"" + value + "\"]\r\n[White \"Alpha, B.\"]\r\n\r\n1.e4 *\r\n\r\n";
      out += "[Event \"" + converted + "\"]\r\n[White \"Alpha, B.\"]\r\n\r\n1.e4 *\r\n\r\n";
    }
    cases.push_back({.group = "Evfix", .name = "typical_run_with_progress", .program = ev,
                     .files = {{"evfix.txt", kWorkedTable}, {"in.pgn", in}},
                     .console = TableLine(4) + CrLf("1000\n2000\n") + EvfixSummary(2345, 3, 12),
                     .after = {{"new.pgn", out}, {"troubles.txt", troubles}}});
  }

  // No problems leave an empty problem file.
  const struct {
    std::string_view name;
    std::string table, input, output;
    int entries, studies;
  } clean[] = {
      {"no_problems_all_converted", kWorkedTable, "[Event \"XY\"]\r\n",
       "[Event \"Example Chess Review\"]\r\n", 4, 1},
      {"no_problems_no_event_lines", kWorkedTable, "[White \"x\"]\r1.e4\n\r",
       "[White \"x\"]\r\n1.e4\r\n\r\n", 4, 0},
      {"no_problems_empty_database", "", "", "", 0, 0},
  };
  for (const auto& c : clean) {
    cases.push_back({.group = "Evfix", .name = c.name, .program = ev,
                     .files = {{"evfix.txt", c.table}, {"in.pgn", c.input},
                               {"troubles.txt", "an earlier run's problems\r\n"}},
                     .console = TableLine(c.entries) + EvfixSummary(c.studies, 0, 0),
                     .after = {{"new.pgn", c.output}, {"troubles.txt", ""}}});
  }

  // Stops at the conversion file come before the input is opened: files of
  // an earlier run stay as they were.
  std::string oversized;
  for (int i = 0; i < 4001; ++i) oversized.append("E").append(std::to_string(i % 1000)).append(" N\r\n");
  const struct {
    std::string_view name;
    std::optional<std::string> table;
    std::string message;
  } tableStops[] = {
      {"conversion_file_missing", std::nullopt, "Error reading evfix.txt. Does it exist?\n"},
      {"conversion_file_bad_line", kWorkedTable + "ABCDE Long Name\r\n", "Bad file evfix.txt, line: 5\n"},
      {"conversion_file_empty_line_at_the_end", "XY Name\r\n\r\n", "Bad file evfix.txt, line: 2\n"},
      {"conversion_file_lf_and_bad", "XY Velmora\nAB Other\nVelmora XY\n", "Bad file evfix.txt, line: 3\n"},
      {"conversion_file_more_than_4000_entries", oversized,
       "Bad file evfix.txt, more than 4000 entries\n"},
  };
  for (const auto& s : tableStops) {
    std::map<std::string, std::string> files = {
        {"in.pgn", "[Event \"XY\"]\r\n"}, {"new.pgn", "earlier new.pgn"}, {"troubles.txt", "earlier troubles"}};
    if (s.table) files["evfix.txt"] = *s.table;
    cases.push_back({.group = "Evfix", .name = s.name, .program = ev, .files = files,
                     .status = 1, .console = CrLf(s.message)});
  }

  cases.push_back({.group = "Evfix", .name = "lf_conversion_file_is_read_line_by_line", .program = ev,
                   .files = {{"evfix.txt", "XY Example\nAB Other\n"},
                             {"in.pgn", "[Event \"XY\"]\r\n[Event \"AB#2\"]\r\n"}},
                   .console = TableLine(2) + EvfixSummary(2, 0, 0),
                   .after = {{"new.pgn", "[Event \"Example\"]\r\n[Event \"Other#2\"]\r\n"},
                             {"troubles.txt", ""}}});
  cases.push_back({.group = "Evfix", .name = "missing_input_comes_after_the_table", .program = ev,
                   .args = {"missing.pgn"},
                   .files = {{"evfix.txt", kWorkedTable}, {"troubles.txt", "earlier troubles"}},
                   .status = 1, .console = TableLine(4) + CrLf("Input PGN database not found\n"),
                   .after = {{"new.pgn", kAbsent}}});

  // troubles.txt cannot be created: new.pgn has been created and stays empty.
  const std::string event = "[Event \"QQ\"]\r\n";
  const Text cannotCreate = TableLine(4) + CrLf("Cannot create troubles.txt.\n");
  const std::map<std::string, std::string> before = {
      {"evfix.txt", kWorkedTable}, {"in.pgn", event}, {"new.pgn", "earlier new.pgn"}};
  auto with = [](std::map<std::string, std::string> files, const std::string& name, const std::string& bytes) {
    files[name] = bytes;
    return files;
  };
  cases.push_back({.group = "Evfix", .name = "problem_file_read_only", .program = ev,
                   .files = with(before, "troubles.txt", "earlier troubles"),
                   .arrange = MakeReadOnly("troubles.txt"), .status = 1, .console = cannotCreate,
                   .after = {{"new.pgn", ""}}});
  cases.push_back({.group = "Evfix", .name = "problem_file_is_a_directory", .program = ev,
                   .dirs = {"troubles.txt"}, .files = before, .status = 1, .console = cannotCreate,
                   .after = {{"new.pgn", ""}}});
  cases.push_back({.group = "Evfix", .name = "problem_file_is_the_input", .program = ev,
                   .args = {"troubles.txt"}, .files = with(before, "troubles.txt", event),
                   .status = 1, .console = cannotCreate, .after = {{"new.pgn", ""}}});

  // evfix.txt and troubles.txt in the current directory, new.pgn beside the input.
  cases.push_back({.group = "Evfix", .name = "files_go_where_they_belong", .program = ev,
                   .args = {"../db/studies.pgn"}, .cwd = "work",
                   .files = {{"work/evfix.txt", kWorkedTable},
                             {"db/evfix.txt", "XY From the wrong directory\r\n"},
                             {"db/studies.pgn", "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n"}},
                   .console = TableLine(4) + EvfixSummary(2, 1, 0),
                   .after = {{"db/new.pgn", "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n"},
                             {"work/troubles.txt", "unknown: QQ\r\n"}}});
}

// ---- Opening and creating ----

void AddOpening(std::vector<Case>& cases) {
  const Text stopTroubles = TableLine(2) + CrLf("Cannot create troubles.txt.\n");
  const Fault locksRefused = On("*", "flock", ENOLCK);
  const auto add = [&](Case c) {
    c.group = "Opening";
    cases.push_back(std::move(c));
  };
  add({.name = "input_held_by_a_writer_elsewhere", .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .holds = {{"in.pgn", LOCK_EX}},
       .status = 1, .console = CrLf("Input PGN database not found\n"), .linuxOnly = kByFlock});
  add({.name = "input_shared_with_another_reader", .program = wh,
       .files = {{"in.pgn", kSmallWhite}}, .holds = {{"in.pgn", LOCK_SH}},
       .console = ConvertedLine(1), .after = {{"new.pgn", kSmallWhiteOut}}, .linuxOnly = kByFlock});
  add({.name = "new_pgn_held_by_a_writer_elsewhere", .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .holds = {{"new.pgn", LOCK_EX}},
       .status = 1, .console = CrLf("Cannot create new.pgn.\n"), .linuxOnly = kByFlock});
  add({.name = "new_pgn_held_by_a_reader_elsewhere", .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .holds = {{"new.pgn", LOCK_SH}},
       .status = 1, .console = CrLf("Cannot create new.pgn.\n"), .linuxOnly = kByFlock});
  add({.name = "open_interrupted_once_on_every_file", .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .fault = Times(On("*", "open", EINTR), 1),
       .console = ConvertedLine(1), .after = {{"new.pgn", kSmallWhiteOut}}, .linuxOnly = kByFaultLibrary});
  add({.name = "lock_interrupted_once", .program = wh, .files = {{"in.pgn", kSmallWhite}},
       .fault = Times(On("*", "flock", EINTR), 1),
       .console = ConvertedLine(1), .after = {{"new.pgn", kSmallWhiteOut}}, .linuxOnly = kByFaultLibrary});
  add({.name = "no_locks_on_the_file_system", .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}}, .fault = locksRefused,
       .console = ConvertedLine(1), .after = {{"new.pgn", kSmallWhiteOut}}, .linuxOnly = kByFaultLibrary});
  add({.name = "locks_not_supported_by_the_file_system", .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .fault = On("*", "flock", EOPNOTSUPP),
       .console = ConvertedLine(1), .after = {{"new.pgn", kSmallWhiteOut}}, .linuxOnly = kByFaultLibrary});
  add({.name = "no_locks_and_the_input_is_new_pgn", .program = wh, .args = {"new.pgn"},
       .files = {{"new.pgn", kSmallWhite}}, .fault = locksRefused,
       .status = 1, .console = CrLf("Cannot create new.pgn.\n"), .linuxOnly = kByFaultLibrary});
  add({.name = "no_locks_and_new_pgn_is_a_hard_link_to_the_input", .program = wh,
       .files = {{"in.pgn", kSmallWhite}}, .arrange = HardLink("in.pgn", "new.pgn"),
       .fault = locksRefused,
       .status = 1, .console = CrLf("Cannot create new.pgn.\n"), .after = {{"new.pgn", kSmallWhite}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "too_many_open_files_for_the_input", .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .fault = On("in.pgn", "open", EMFILE),
       .status = 1, .console = CrLf("Input PGN database not found\n"), .linuxOnly = kByFaultLibrary});
  add({.name = "descriptor_limit_reached_at_new_pgn", .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}}, .limits = {.openFiles = 4},
       .status = 1, .console = CrLf("Cannot create new.pgn.\n"), .linuxOnly = kByRlimit});
  add({.name = "console_redirected_into_new_pgn", .program = wh, .files = {{"in.pgn", kSmallWhite}},
       .stdoutFile = "new.pgn", .status = 1, .console = CrLf("Cannot create new.pgn.\n"),
       .after = {{"new.pgn", Banner(wh) + CrLf("Cannot create new.pgn.\n")}}, .linuxOnly = kByDescriptor});
  add({.name = "evfix_console_redirected_into_troubles_txt", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}}, .stdoutFile = "troubles.txt",
       .status = 1, .console = stopTroubles,
       .after = {{"new.pgn", ""}, {"troubles.txt", Banner(ev) + stopTroubles.onLinux}},
       .linuxOnly = kByDescriptor});
  add({.name = "evfix_txt_held_by_a_writer_elsewhere", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew},
                 {"troubles.txt", kEarlierTroubles}},
       .holds = {{"evfix.txt", LOCK_EX}},
       .status = 1, .console = CrLf("Error reading evfix.txt. Does it exist?\n"), .linuxOnly = kByFlock});
  add({.name = "evfix_txt_shared_with_another_reader", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}}, .holds = {{"evfix.txt", LOCK_SH}},
       .console = TableLine(2) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFlock});
  add({.name = "evfix_input_held_by_a_writer_elsewhere", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       .holds = {{"in.pgn", LOCK_EX}},
       .status = 1, .console = TableLine(2) + CrLf("Input PGN database not found\n"), .linuxOnly = kByFlock});
  add({.name = "troubles_txt_held_by_a_writer_elsewhere", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew},
                 {"troubles.txt", kEarlierTroubles}},
       .holds = {{"troubles.txt", LOCK_EX}}, .status = 1, .console = stopTroubles, .after = {{"new.pgn", ""}},
       .linuxOnly = kByFlock});
  add({.name = "troubles_txt_held_by_a_reader_elsewhere", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       .holds = {{"troubles.txt", LOCK_SH}}, .status = 1, .console = stopTroubles, .after = {{"new.pgn", ""}},
       .linuxOnly = kByFlock});
  add({.name = "the_input_is_a_symlink_to_troubles_txt", .program = ev,
       .files = {{"evfix.txt", kTable}, {"troubles.txt", kSmallEvent}},
       .arrange = Symlink("troubles.txt", "in.pgn"), .status = 1, .console = stopTroubles,
       .after = {{"in.pgn", kSmallEvent}, {"new.pgn", ""}}});
  add({.name = "no_locks_and_the_input_is_troubles_txt", .program = ev, .args = {"troubles.txt"},
       .files = {{"evfix.txt", kTable}, {"troubles.txt", kSmallEvent}}, .fault = locksRefused,
       .status = 1, .console = stopTroubles, .after = {{"new.pgn", ""}}, .linuxOnly = kByFaultLibrary});
  add({.name = "troubles_txt_is_a_symlink_to_new_pgn", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}},
       .arrange = Symlink("new.pgn", "troubles.txt"), .status = 1, .console = stopTroubles,
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}}});
  add({.name = "no_locks_and_troubles_txt_is_a_symlink_to_new_pgn", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}},
       .arrange = Symlink("new.pgn", "troubles.txt"), .fault = locksRefused, .status = 1, .console = stopTroubles,
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}}, .linuxOnly = kByFaultLibrary});
  add({.name = "descriptor_limit_reached_at_troubles_txt", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       .limits = {.openFiles = 5}, .status = 1, .console = stopTroubles, .after = {{"new.pgn", ""}},
       .linuxOnly = kByRlimit});
  add({.name = "troubles_txt_access_denied_at_open", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       .fault = On("troubles.txt", "open", EACCES), .status = 1, .console = stopTroubles,
       .after = {{"new.pgn", ""}}, .linuxOnly = kByFaultLibrary});
}

// ---- Reading the input ----

void AddReading(std::vector<Case>& cases) {
  // Lines of 29 bytes: the read limits below fall inside, between and at
  // the ends of lines.
  const Database small = WhiteLines(4);
  // 9000 lines read, then the read fails inside line 9001: the first buffer
  // of new.pgn (full during line LineFillingBlocks(1)) has been handed over.
  const Database big = WhiteLines(9100);
  const long long bigCut = 9000 * static_cast<long long>(kWhiteIn.size()) + 10;
  const auto add = [&](Case c) {
    c.group = "Reading";
    c.linuxOnly = kByFaultLibrary;
    cases.push_back(std::move(c));
  };
  add({.name = "first_read_fails_met_by_the_end_of_input_test", .program = wh,
       .files = {{"in.pgn", small.input}, {"new.pgn", kEarlierNew}}, .fault = On("in.pgn", "read"),
       .status = 1, .console = IoReport(wh, "I/O error 5."), .after = {{"new.pgn", ""}}});
  add({.name = "first_read_is_refused", .program = wh, .files = {{"in.pgn", small.input}},
       .fault = On("in.pgn", "read", EACCES),
       .status = 1, .console = IoReport(wh, "File access denied."), .after = {{"new.pgn", ""}}});
  add({.name = "read_fails_inside_the_third_line", .program = wh, .files = {{"in.pgn", small.input}},
       .fault = AfterBytes(On("in.pgn", "read"), 2 * 29 + 5),
       .status = 1, .console = CrLf("Cannot read input database\n"), .after = {{"new.pgn", ""}}});
  add({.name = "read_fails_between_a_cr_and_its_lf", .program = wh, .files = {{"in.pgn", small.input}},
       .fault = AfterBytes(On("in.pgn", "read"), 2 * 29 - 1),
       .status = 1, .console = CrLf("Cannot read input database\n"), .after = {{"new.pgn", ""}}});
  add({.name = "read_fails_right_after_a_line_end_met_by_the_end_of_input_test", .program = wh,
       .files = {{"in.pgn", small.input}}, .fault = AfterBytes(On("in.pgn", "read"), 2 * 29),
       .status = 1, .console = IoReport(wh, "I/O error 5."), .after = {{"new.pgn", ""}}});
  add({.name = "read_fails_after_a_buffer_of_new_pgn_went_out", .program = wh,
       .files = {{"in.pgn", big.input}}, .fault = AfterBytes(On("in.pgn", "read"), bigCut),
       .status = 1, .console = Progress(9000) + CrLf("Cannot read input database\n"),
       .after = {{"new.pgn", big.output.substr(0, kBlock)}}});
  add({.name = "reads_interrupted_twice", .program = wh, .files = {{"in.pgn", small.input}},
       .fault = Times(On("in.pgn", "read", EINTR), 2),
       .console = ConvertedLine(4), .after = {{"new.pgn", small.output}}});
  add({.name = "every_read_gives_one_byte", .program = wh, .files = {{"in.pgn", kMixedEnds}},
       .fault = Chunks("in.pgn", "read", 1),
       .console = ConvertedLine(3), .after = {{"new.pgn", kMixedEndsOut}}});
  add({.name = "every_read_gives_three_bytes", .program = wh, .files = {{"in.pgn", kMixedEnds}},
       .fault = Chunks("in.pgn", "read", 3),
       .console = ConvertedLine(3), .after = {{"new.pgn", kMixedEndsOut}}});
  // Line ends and Ctrl-Z bytes read the same when every read gives a byte
  // or two and a CR and its LF fall into different reads.
  const std::string lfEnds = "a\nb\r\nc\rd\n\n[White \"Alpha, B. GammaCD\"]\r\n[White \"Alpha,\"]\n\x1a[White \"x\"]\n";
  const std::string lfEndsOut = "a\r\nb\r\nc\r\nd\r\n\r\n[White \"Alpha_Gamma, B._CD\"]\r\n[White \"Alpha\"]\r\n"
                                "[White \"x\"]\r\n";
  add({.name = "lf_file_every_read_gives_one_byte", .program = wh, .files = {{"in.pgn", lfEnds}},
       .fault = Chunks("in.pgn", "read", 1),
       .console = ConvertedLine(3), .after = {{"new.pgn", lfEndsOut}}});
  add({.name = "lf_file_every_read_gives_two_bytes", .program = wh,
       .files = {{"in.pgn", "xyz" + lfEnds}}, .fault = Chunks("in.pgn", "read", 2),
       .console = ConvertedLine(3), .after = {{"new.pgn", "xyz" + lfEndsOut}}});
  add({.name = "the_input_fails_to_close", .program = wh, .files = {{"in.pgn", small.input}},
       .fault = On("in.pgn", "close"),
       .status = 1, .console = IoReport(wh, "I/O error 5."), .after = {{"new.pgn", ""}}});
}

// ---- Writing new.pgn ----

void AddWriting(std::vector<Case>& cases) {
  const Database small = WhiteLines(4);
  const Database threeBlocks = WhiteLines(20000);  // 600000 bytes: two hand-overs in the loop
  const Database oneAndABit = WhiteLines(10000);   // 300000 bytes: one in the loop, one at close
  const int first = LineFillingBlocks(1);
  const int second = LineFillingBlocks(2);
  const std::string noSpace = "Cannot write to output database\n";
  const auto add = [&](Case c) {
    c.group = "Writing";
    cases.push_back(std::move(c));
  };
  add({.name = "only_hand_over_at_close_finds_the_disk_full", .program = wh,
       .files = {{"in.pgn", small.input}}, .fault = On("new.pgn", "write", ENOSPC),
       .status = 1, .console = IoReport(wh, "I/O error 28."), .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "first_hand_over_in_the_loop_fails", .program = wh,
       .files = {{"in.pgn", threeBlocks.input}}, .fault = On("new.pgn", "write", ENOSPC),
       .status = 1, .console = Progress(first) + CrLf(noSpace), .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "second_hand_over_in_the_loop_fails", .program = wh,
       .files = {{"in.pgn", threeBlocks.input}},
       .fault = AfterCalls(On("new.pgn", "write", ENOSPC), 1),
       .status = 1, .console = Progress(second) + CrLf(noSpace),
       .after = {{"new.pgn", threeBlocks.output.substr(0, kBlock)}}, .linuxOnly = kByFaultLibrary});
  add({.name = "disk_fills_in_the_middle_of_a_hand_over", .program = wh,
       .files = {{"in.pgn", threeBlocks.input}},
       .fault = AfterBytes(On("new.pgn", "write", ENOSPC), 100000),
       .status = 1, .console = Progress(first) + CrLf(noSpace),
       .after = {{"new.pgn", threeBlocks.output.substr(0, 100000)}}, .linuxOnly = kByFaultLibrary});
  add({.name = "file_size_limit_reached_in_the_middle_of_a_hand_over", .program = wh,
       .files = {{"in.pgn", threeBlocks.input}}, .limits = {.fileSize = 100000},
       .status = 1, .console = Progress(first) + CrLf(noSpace),
       .after = {{"new.pgn", threeBlocks.output.substr(0, 100000)}}, .linuxOnly = kByRlimit});
  // An LF database hands new.pgn over at the same points as its CR LF twin,
  // also when its plain lines are copied in runs.
  {
    std::string twin;
    std::string output;
    int whiteLines = 0;
    int counted = 0;
    for (int i = 0; output.size() < 3 * kBlock; ++i) {
      const std::string plain = "[Site \"" + std::to_string(i) + "\"]\n[Black \"Draw\"]\n\n1.e4 *\n";
      twin += "[White \"Alpha, B. GammaCD\"]\n" + plain;
      if (output.size() < 2 * kBlock) counted = ++whiteLines;
      output += kWhiteOut + WithEnds(plain, "\r\n");
    }
    for (const auto& [name, end] : {std::pair<std::string_view, std::string>{
                                        "lf_database_second_hand_over_fails", "\n"},
                                    {"crlf_twin_second_hand_over_fails", "\r\n"}}) {
      add({.name = name, .program = wh, .files = {{"in.pgn", WithEnds(twin, end)}},
           .fault = AfterCalls(On("new.pgn", "write", ENOSPC), 1),
           .status = 1, .console = Progress(counted) + CrLf(noSpace),
           .after = {{"new.pgn", output.substr(0, kBlock)}}, .linuxOnly = kByFaultLibrary});
    }
  }
  add({.name = "only_the_last_hand_over_at_close_fails", .program = wh,
       .files = {{"in.pgn", oneAndABit.input}},
       .fault = AfterBytes(On("new.pgn", "write", ENOSPC), static_cast<long long>(kBlock)),
       .status = 1, .console = Progress(10000) + IoReport(wh, "I/O error 28."),
       .after = {{"new.pgn", oneAndABit.output.substr(0, kBlock)}}, .linuxOnly = kByFaultLibrary});
  add({.name = "writes_interrupted", .program = wh, .files = {{"in.pgn", oneAndABit.input}},
       .fault = Times(On("new.pgn", "write", EINTR), 3),
       .console = Progress(10000) + ConvertedLine(10000), .after = {{"new.pgn", oneAndABit.output}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "writes_that_make_no_progress", .program = wh, .files = {{"in.pgn", small.input}},
       .fault = On("new.pgn", "write", 0),
       .status = 1, .console = IoReport(wh, "I/O error 5."), .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "every_write_hands_over_at_most_7_bytes", .program = wh,
       .files = {{"in.pgn", oneAndABit.input}}, .fault = Chunks("new.pgn", "write", 7),
       .console = Progress(10000) + ConvertedLine(10000), .after = {{"new.pgn", oneAndABit.output}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "console_hands_over_at_most_5_bytes_a_write", .program = wh,
       .files = {{"in.pgn", oneAndABit.input}}, .fault = Chunks("-", "write", 5),
       .console = Progress(10000) + ConvertedLine(10000), .after = {{"new.pgn", oneAndABit.output}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "new_pgn_fails_to_close", .program = wh, .files = {{"in.pgn", small.input}},
       .fault = On("new.pgn", "close"),
       .status = 1, .console = IoReport(wh, "I/O error 5."), .after = {{"new.pgn", small.output}},
       .linuxOnly = kByFaultLibrary});

  // /dev/full is a character device, so new.pgn is written line by line and
  // the first line already fails; an empty database writes nothing at all.
  add({.name = "new_pgn_on_a_full_device_empty_database", .program = wh, .files = {{"in.pgn", ""}},
       .arrange = Symlink("/dev/full", "new.pgn"), .console = ConvertedLine(0)});
  add({.name = "new_pgn_on_a_full_device", .program = wh, .files = {{"in.pgn", kWhiteIn}},
       .arrange = Symlink("/dev/full", "new.pgn"), .status = 1, .console = CrLf(noSpace)});

  // new.pgn is a disk file, so it is written a buffer-full at a time; under
  // a file size limit the hand-over that crosses it fails, and the run stops
  // after the line during which that buffer filled, whether the line was
  // rewritten or copied unchanged. Progress lines show where it stopped.
  std::string input, output;
  for (int i = 0; i < 60000; ++i) {
    input += "[White \"Alpha, B. GammaCD\"]\r\n[Black \"Win\"]\r\n1.e4 *\r\n\r\n";
    output += "[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"Win\"]\r\n1.e4 *\r\n\r\n";
  }
  const struct {
    std::string_view name;
    std::size_t limitKb;
  } limits[] = {{"file_size_limit_stops_after_the_line_of_the_failing_hand_over_700k", 700},
                {"file_size_limit_stops_after_the_line_of_the_failing_hand_over_1000k", 1000},
                {"file_size_limit_stops_after_the_line_of_the_failing_hand_over_2049k", 2049}};
  for (const auto& l : limits) {
    const std::size_t limit = l.limitKb * 1024;
    const std::size_t filled = (limit / kBlock + 1) * kBlock;
    const std::size_t lineEnd = output.find('\n', filled - 1) + 1;
    std::string progress;
    int whiteLines = 0;
    for (std::size_t at = output.find("[White "); at < lineEnd; at = output.find("[White ", at + 1)) {
      if (++whiteLines % 1000 == 0) progress += std::to_string(whiteLines) + "\n";
    }
    add({.name = l.name, .program = wh, .files = {{"in.pgn", input}}, .limits = {.fileSize = limit},
         .status = 1, .console = CrLf(progress + noSpace),
         .after = {{"new.pgn", output.substr(0, limit)}},
         .linuxOnly = kByRlimit});
  }
}

// ---- Evfix: the conversion file and troubles.txt ----

void AddProblemFile(std::vector<Case>& cases) {
  const std::string table = "XY Example Chess Review\r\nAB Alpha Bulletin\r\nQR Quiet Review\r\n";
  const std::string badCut = "XY Example Chess Review\r\nABCDE";
  const std::map<std::string, std::string> earlier = {
      {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}, {"troubles.txt", kEarlierTroubles}};
  auto with = [](std::map<std::string, std::string> files, const std::string& name,
                 const std::string& bytes) {
    files[name] = bytes;
    return files;
  };
  const ProblemDatabase problems = LongUnknownEvents(200);  // 406400 bytes of problem lines
  const std::string problemNewPgn = problems.input;           // unknown sources stay as they are
  const std::string stopped = TableLine(0);
  const auto add = [&](Case c) {
    c.group = "ProblemFile";
    cases.push_back(std::move(c));
  };
  add({.name = "first_read_of_evfix_txt_fails", .program = ev, .files = with(earlier, "evfix.txt", table),
       .fault = On("evfix.txt", "read"), .status = 1, .console = CrLf("Error reading conversion file\n"),
       .linuxOnly = kByFaultLibrary});
  add({.name = "every_read_of_evfix_txt_gives_one_byte", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}}, .fault = Chunks("evfix.txt", "read", 1),
       .console = TableLine(2) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "read_of_evfix_txt_fails_inside_an_entry", .program = ev,
       .files = with(earlier, "evfix.txt", table), .fault = AfterBytes(On("evfix.txt", "read"), 30),
       .status = 1, .console = CrLf("Error reading conversion file\n"), .linuxOnly = kByFaultLibrary});
  // The cut line is bad and stops the load; the read error is still
  // pending, so the check after the message reports it as well.
  add({.name = "read_of_evfix_txt_fails_after_a_bad_lines_start", .program = ev,
       .files = with(earlier, "evfix.txt", badCut + " Name\r\n"),
       .fault = AfterBytes(On("evfix.txt", "read"), static_cast<long long>(badCut.size())),
       .status = 1, .console = CrLf("Bad file evfix.txt, line: 2\n") + IoReport(ev, "I/O error 5."),
       .linuxOnly = kByFaultLibrary});
  add({.name = "evfix_txt_fails_to_close_the_pending_error_stops_at_the_input", .program = ev,
       .files = with(earlier, "evfix.txt", table), .fault = On("evfix.txt", "close"),
       .status = 1, .console = TableLine(3) + CrLf("Input PGN database not found\n"), .linuxOnly = kByFaultLibrary});
  add({.name = "troubles_txt_is_a_full_device_no_problem_line", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", "[Event \"XY\"]\r\n"}},
       .arrange = Symlink("/dev/full", "troubles.txt"), .console = TableLine(2) + EvfixSummary(1, 0, 0),
       .after = {{"new.pgn", "[Event \"Example Chess Review\"]\r\n"}}});
  // The system reports a full disk in its own code.
  add({.name = "troubles_txt_is_a_full_device_the_first_problem_line_fails", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .arrange = Symlink("/dev/full", "troubles.txt"),
       .status = 1, .console = TableLine(2) + IoReport(ev, ErrorCode(28, 112)), .after = {{"new.pgn", ""}}});
  add({.name = "first_hand_over_of_troubles_txt_fails_in_the_loop", .program = ev,
       .files = {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       .fault = On("troubles.txt", "write", ENOSPC),
       .status = 1, .console = stopped + IoReport(ev, "I/O error 28."),
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}}, .linuxOnly = kByFaultLibrary});
  add({.name = "disk_fills_inside_the_first_hand_over_of_troubles_txt", .program = ev,
       .files = {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       .fault = AfterBytes(On("troubles.txt", "write", ENOSPC), 5000),
       .status = 1, .console = stopped + IoReport(ev, "I/O error 28."),
       .after = {{"new.pgn", ""}, {"troubles.txt", problems.problems.substr(0, 5000)}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "only_the_last_hand_over_of_troubles_txt_at_close_fails", .program = ev,
       .files = {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       .fault = AfterBytes(On("troubles.txt", "write", ENOSPC), static_cast<long long>(kBlock)),
       .status = 1, .console = stopped + IoReport(ev, "I/O error 28."),
       .after = {{"new.pgn", problemNewPgn}, {"troubles.txt", problems.problems.substr(0, kBlock)}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "troubles_txt_reaches_the_file_size_limit", .program = ev,
       .files = {{"evfix.txt", ""}, {"in.pgn", problems.input}}, .limits = {.fileSize = 5000},
       .status = 1, .console = stopped + IoReport(ev, "I/O error 27."),
       .after = {{"new.pgn", ""}, {"troubles.txt", problems.problems.substr(0, 5000)}},
       .linuxOnly = kByRlimit});
  add({.name = "troubles_txt_fails_to_close", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}}, .fault = On("troubles.txt", "close"),
       .status = 1, .console = TableLine(2) + IoReport(ev, "I/O error 5."),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "evfix_read_of_the_input_fails", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       .fault = AfterBytes(On("in.pgn", "read"), 20),
       .status = 1, .console = TableLine(2) + CrLf("Cannot read input database\n"),
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}}, .linuxOnly = kByFaultLibrary});
  add({.name = "evfix_new_pgn_fails_to_close", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}}, .fault = On("new.pgn", "close"),
       .status = 1, .console = TableLine(2) + IoReport(ev, "I/O error 5."),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", ""}}, .linuxOnly = kByFaultLibrary});
  add({.name = "evfix_the_only_hand_over_of_new_pgn_fails", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = On("new.pgn", "write", ENOSPC),
       .status = 1, .console = TableLine(2) + IoReport(ev, "I/O error 28."),
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}}, .linuxOnly = kByFaultLibrary});
}

// ---- The console ----

void AddConsole(std::vector<Case>& cases) {
  const Database thousand = WhiteLines(1000);
  const Database small = WhiteLines(4);
  const auto add = [&](Case c) {
    c.group = "Console";
    cases.push_back(std::move(c));
  };
  add({.name = "pipe_whose_reader_has_gone", .program = wh, .files = {{"in.pgn", small.input}},
       .stdoutKind = Stdout::kGonePipe, .status = 1, .banner = false,
       .after = {{"new.pgn", small.output}}});
  add({.name = "console_file_whose_only_hand_over_fails", .program = wh,
       .files = {{"in.pgn", small.input}}, .fault = On("-", "write", ENOSPC),
       .status = 1, .banner = false, .after = {{"new.pgn", small.output}}, .linuxOnly = kByFaultLibrary});
  add({.name = "stop_whose_message_cannot_be_handed_over", .program = wh, .args = {"missing.pgn"},
       .files = {{"new.pgn", kEarlierNew}}, .fault = On("-", "write", ENOSPC),
       .status = 1, .banner = false, .linuxOnly = kByFaultLibrary});
  add({.name = "line_by_line_console_fails_at_the_progress_line_for_good", .program = wh,
       .files = {{"in.pgn", thousand.input}}, .fault = AfterCalls(On("-", "write"), 3),
       .stdoutKind = Stdout::kNullDevice, .status = 1, .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "line_by_line_console_fails_once_at_the_summary", .program = wh,
       .files = {{"in.pgn", small.input}}, .fault = Times(AfterCalls(On("-", "write"), 3), 1),
       .stdoutKind = Stdout::kNullDevice, .status = 1, .console = IoReport(wh, "I/O error 5."),
       .after = {{"new.pgn", small.output}}, .linuxOnly = kByFaultLibrary});
  // The table line is not checked: a failure there stays pending and is
  // met by the next check, the opening of the input.
  add({.name = "evfix_the_unchecked_table_line_fails_once", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = Times(AfterCalls(On("-", "write"), 3), 1), .stdoutKind = Stdout::kNullDevice,
       .status = 1, .console = CrLf("Input PGN database not found\n"), .linuxOnly = kByFaultLibrary});
  add({.name = "evfix_the_problem_summary_fails_for_good", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = AfterCalls(On("-", "write"), 5), .stdoutKind = Stdout::kNullDevice,
       .status = 1, .console = TableLine(2) + CrLf("Database converted 2 studies.\n"),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "whfix_console_on_a_full_device", .program = wh, .files = {{"in.pgn", kWhiteIn}},
       .stdoutKind = Stdout::kFullDevice, .status = 1, .banner = false});
  // Without any standard output, the Windows programs fail only when the
  // buffered console is handed over at the end, after the files are complete.
  add({.name = "whfix_console_closed", .program = wh, .files = {{"in.pgn", kWhiteIn}},
       .stdoutKind = Stdout::kClosed, .status = 1, .banner = false,
       .windowsAfter = {{"new.pgn", kWhiteOut}}});
  add({.name = "evfix_console_on_a_full_device", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       .stdoutKind = Stdout::kFullDevice, .status = 1, .banner = false});
  add({.name = "evfix_console_closed", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"troubles.txt", kEarlierTroubles}},
       .stdoutKind = Stdout::kClosed, .status = 1, .banner = false,
       .windowsAfter = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}}});
  add({.name = "evfix_pipe_whose_reader_has_gone", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}}, .stdoutKind = Stdout::kGonePipe,
       .status = 1, .banner = false,
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}}});
}

// ---- Memory ----

// An endless line of NUL bytes from /dev/zero under an address-space limit.
// Wine itself needs more than a gigabyte of address space to start.
constexpr std::uint64_t kProgramMemory = 256ull << 20;
constexpr std::uint64_t kWineMemory = 2560ull << 20;

void AddMemory(std::vector<Case>& cases) {
  const auto add = [&](Case c) {
    c.group = "Memory";
    c.limits.addressSpace = kProgramMemory;
    c.wineAddressSpace = kWineMemory;
    cases.push_back(std::move(c));
  };
  add({.name = "whfix_endless_input_line", .program = wh, .arrange = Symlink("/dev/zero", "in.pgn"),
       .status = 1, .console = OutOfMemoryReport(wh), .after = {{"new.pgn", ""}}});
  add({.name = "evfix_endless_input_line", .program = ev,
       .files = {{"evfix.txt", kTable}, {"troubles.txt", kEarlierTroubles}},
       .arrange = Symlink("/dev/zero", "in.pgn"), .status = 1,
       .console = TableLine(2) + OutOfMemoryReport(ev), .after = {{"new.pgn", ""}, {"troubles.txt", ""}}});
  add({.name = "evfix_endless_line_in_evfix_txt", .program = ev,
       .files = {{"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}, {"troubles.txt", kEarlierTroubles}},
       .arrange = Symlink("/dev/zero", "evfix.txt"), .status = 1, .console = OutOfMemoryReport(ev)});
}

// ---- Inputs that are not regular files ----

// Reads the named pipe `name` for the length of the run and leaves what came
// through it in the file `into`. The pipe is open for reading before the
// program starts, so the program finds a reader there.
Alongside DrainFifo(std::string name, std::string into) {
  return [=](const fs::path& dir) {
    const int fd = ::open((dir / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_LE(0, fd) << name;
    return std::jthread([fd, path = dir / into] {
      std::string bytes;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Until the first writer comes, poll tells of no hang-up; a read of 0
      // bytes after it came is the writer gone.
      while (fd >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd wait = {.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&wait, 1, 100) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n > 0) bytes.append(chunk, static_cast<std::size_t>(n));
      }
      if (fd >= 0) ::close(fd);
      WriteBytes(path.string(), bytes);
    });
  };
}

void AddNotRegularFiles(std::vector<Case>& cases) {
  const auto add = [&](Case c) {
    c.group = "NotRegularFiles";
    cases.push_back(std::move(c));
  };
  const auto fifo = [](std::vector<std::string> names, ::mode_t mode = 0644) {
    return [names, mode](const fs::path& d) {
      for (const std::string& name : names) ASSERT_EQ(0, ::mkfifo((d / name).c_str(), mode)) << name;
    };
  };
  // A named pipe to be written: refused at once without a reader, or when
  // it has no write bit; written like a pipe when a reader waits on it.
  const std::string cannotCreate = "Cannot create new.pgn.\n";
  add({.name = "new_pgn_a_named_pipe_without_a_reader", .program = wh,
       .files = {{"in.pgn", kSmallWhite}}, .arrange = fifo({"new.pgn"}), .status = 1,
       .console = CrLf(cannotCreate), .linuxOnly = kByFifo});
  add({.name = "new_pgn_a_named_pipe_without_a_write_bit", .program = wh,
       .files = {{"in.pgn", kSmallWhite}}, .arrange = fifo({"new.pgn"}, 0444),
       .alongside = DrainFifo("new.pgn", "drained"), .status = 1, .console = CrLf(cannotCreate),
       .after = {{"drained", ""}}, .linuxOnly = kByFifo});
  add({.name = "new_pgn_a_named_pipe_with_a_reader", .program = wh,
       .files = {{"in.pgn", kSmallWhite}}, .arrange = fifo({"new.pgn"}),
       .alongside = DrainFifo("new.pgn", "drained"), .console = ConvertedLine(1),
       .after = {{"drained", kSmallWhiteOut}}, .linuxOnly = kByFifo});
  add({.name = "troubles_txt_a_named_pipe_without_a_reader", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}}, .arrange = fifo({"troubles.txt"}),
       .status = 1, .console = TableLine(2) + CrLf("Cannot create troubles.txt.\n"),
       .after = {{"new.pgn", ""}}, .linuxOnly = kByFifo});
  add({.name = "troubles_txt_a_named_pipe_with_a_reader", .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}}, .arrange = fifo({"troubles.txt"}),
       .alongside = DrainFifo("troubles.txt", "drained"),
       .console = TableLine(2) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"drained", kSmallEventProblems}}, .linuxOnly = kByFifo});
  add({.name = "named_pipe_fed_in_pieces_cr_and_lf_apart", .program = wh, .arrange = fifo({"in.pgn"}),
       .alongside = FeedFifo("in.pgn", {"[White \"Alpha, B. Gam", "maCD\"]\r", "\n[Black \"x\"]\r\n",
                                        "[White \"Alpha, B.\"]\r", "\n1.e4 *\r\n\x1a", "after\r\n"}),
       .console = ConvertedLine(2),
       .after = {{"new.pgn", "[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"x\"]\r\n[White \"Alpha, B.\"]\r\n"
                             "1.e4 *\r\nafter\r\n"}},
       .linuxOnly = kByFifo});
  // Both pipes are fed at once; evfix reads evfix.txt to its end first.
  const Alongside table = FeedFifo("evfix.txt", {"/* sources\r\nXY Exa", "mple Chess Review\r", "\n"});
  const Alongside input = FeedFifo("in.pgn", {"[Event \"XY\"]\r", "\n[Event \"QQ\"]\r\n"});
  add({.name = "evfix_txt_and_the_input_both_named_pipes", .program = ev,
       .arrange = fifo({"evfix.txt", "in.pgn"}),
       .alongside = [table, input](const fs::path& d) {
         return std::jthread([first = table(d), second = input(d)]() mutable {
           first.join();
           second.join();
         });
       },
       .console = TableLine(1) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFifo});
  add({.name = "dev_null_as_the_input_an_empty_database", .program = wh,
       .files = {{"new.pgn", kEarlierNew}}, .arrange = Symlink("/dev/null", "in.pgn"),
       .console = ConvertedLine(0), .after = {{"new.pgn", ""}}});
  add({.name = "dev_null_as_evfix_txt_and_as_the_input", .program = ev,
       .files = {{"troubles.txt", kEarlierTroubles}},
       .arrange = [](const fs::path& d) {
         fs::create_symlink("/dev/null", d / "in.pgn");
         fs::create_symlink("/dev/null", d / "evfix.txt");
       },
       .console = TableLine(0) + EvfixSummary(0, 0, 0), .after = {{"new.pgn", ""}, {"troubles.txt", ""}}});
}

}  // namespace

// ---- Real-world files: LF line ends, UTF-8 names, first tries ----

// Studies with plain lines between the tag lines, so that runs are copied.
std::string Studies(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "[Event \"XY#" + std::to_string(i) + " 2.p {v}\"]\n[Site \"?\"]\n";
    text += "[White \"Alpha, B. GammaCD\"]\n[Black \"Draw\"]\n\n1.e4 e5 2.Nf3 *\n\n";
  }
  return text;
}

void AddRealWorld(std::vector<Case>& cases) {
  const auto add = [&](Case c) {
    if (c.group.empty()) c.group = "RealWorld";
    cases.push_back(std::move(c));
  };
  // A database whose lines end in a lone LF, or in CR alone, converts exactly
  // as its CR LF twin: the same new.pgn, troubles.txt and console.
  const std::string studies = Studies(3);
  std::string whfixOut = WithEnds(studies, "\r\n");
  for (std::size_t at = 0; (at = whfixOut.find("Alpha, B. GammaCD", at)) != std::string::npos;) {
    whfixOut.replace(at, 17, "Alpha_Gamma, B._CD");
  }
  std::string evfixOut = WithEnds(studies, "\r\n");
  for (std::size_t at = 0; (at = evfixOut.find("[Event \"XY#", at)) != std::string::npos;) {
    evfixOut.replace(at, 11, "[Event \"Example Chess Review#");
    at += 11;
  }
  const std::string table = "/* sources\nXY Example Chess Review\nAB Alpha Bulletin\n";
  const struct {
    std::string_view whfixName, evfixName;
    std::string end;
  } twins[] = {
      {"whfix_lf_database", "evfix_lf_database_and_conversion_file", "\n"},
      {"whfix_crlf_database", "evfix_crlf_database_and_conversion_file", "\r\n"},
      {"whfix_cr_database", "evfix_cr_database_and_conversion_file", "\r"},
  };
  for (const auto& twin : twins) {
    const std::string input = WithEnds(studies, twin.end);
    add({.name = twin.whfixName, .program = wh,
         .files = {{"in.pgn", input}}, .console = ConvertedLine(3), .after = {{"new.pgn", whfixOut}}});
    add({.name = twin.evfixName, .program = ev,
         .files = {{"in.pgn", input}, {"evfix.txt", WithEnds(table, twin.end)}},
         .console = TableLine(2) + EvfixSummary(3, 0, 0),
         .after = {{"new.pgn", evfixOut}, {"troubles.txt", ""}}});
  }
  add({.name = "lf_first_then_every_line_end", .program = wh,
       .files = {{"in.pgn", "a\nb\r\nc\rd\n\n[White \"Alpha, B. GammaCD\"]\r[White \"Alpha,\"]"}},
       .console = ConvertedLine(2),
       .after = {{"new.pgn", "a\r\nb\r\nc\r\nd\r\n\r\n[White \"Alpha_Gamma, B._CD\"]\r\n[White \"Alpha\"]\r\n"}}});
  add({.name = "a_lone_lf_after_crlf_lines_ends_its_line", .program = wh,
       .files = {{"in.pgn", "a\r\nb\n[White \"Alpha, B. GammaCD\"]\r\n"}},
       .console = ConvertedLine(1),
       .after = {{"new.pgn", "a\r\nb\r\n[White \"Alpha_Gamma, B._CD\"]\r\n"}}});
  add({.name = "ctrl_z_first_is_left_out", .program = wh,
       .files = {{"in.pgn", "\x1a[White \"Alpha, B. GammaCD\"]\n"}},
       .console = ConvertedLine(1), .after = {{"new.pgn", kWhiteOut}}});

  // UTF-8 names keep their last character whole; the 150-byte cut of a
  // full name never splits one.
  add({.name = "whfix_utf8_names", .program = wh,
       .files = {{"in.pgn", "[White \"Брон, В.А. СтукановскийВ\"]\n[White \"Petrov, B. KovácsÉ СычовВП\"]\n"}},
       .console = ConvertedLine(2),
       .after = {{"new.pgn", "[White \"Брон_Стукановский, В.А._В\"]\r\n"
                             "[White \"Petrov_Kovács_СычовВ, B._É_П\"]\r\n"}}});
  const std::string longName = std::string(149, 'n');
  add({.name = "evfix_utf8_full_name_cut_before_a_split_character", .program = ev,
       .files = {{"in.pgn", "[Event \"XY#1\"]\r\n"}, {"evfix.txt", "XY " + longName + "é\r\n"}},
       .console = TableLine(1) + EvfixSummary(1, 0, 1),
       .after = {{"new.pgn", "[Event \"" + longName + "#1\"]\r\n"},
                 {"troubles.txt", "to long: [Event \"" + longName + "#1\"]\r\n"}}});

  // Files as users have them: games pasted or joined with other line ends
  // or a Ctrl-Z between them, and a byte order mark, keep every game.
  const std::string crlfGames = WithEnds(studies, "\r\n");
  const std::string pastedGame = "[Event \"AB#9\"]\n[White \"Alpha, B. GammaCD\"]\n\n1.e4 *\n\n";
  const std::string pastedGameOut =
      "[Event \"Alpha Bulletin#9\"]\r\n[White \"Alpha, B. GammaCD\"]\r\n\r\n1.e4 *\r\n\r\n";
  add({.name = "evfix_lf_game_pasted_into_crlf_games", .program = ev,
       .files = {{"in.pgn", crlfGames + pastedGame + crlfGames}, {"evfix.txt", table}},
       .console = TableLine(2) + EvfixSummary(7, 0, 0),
       .after = {{"new.pgn", evfixOut + pastedGameOut + evfixOut}, {"troubles.txt", ""}}});
  add({.name = "whfix_files_joined_after_a_ctrl_z", .program = wh,
       .files = {{"in.pgn", crlfGames + "\x1a" + studies + "\x1a"}},
       .console = ConvertedLine(6), .after = {{"new.pgn", whfixOut + whfixOut}}});
  const std::string bom = "\xEF\xBB\xBF";
  add({.name = "evfix_byte_order_marks_on_database_and_conversion_file", .program = ev,
       .files = {{"in.pgn", bom + crlfGames}, {"evfix.txt", bom + table}},
       .console = TableLine(2) + EvfixSummary(3, 0, 0),
       .after = {{"new.pgn", bom + evfixOut}, {"troubles.txt", ""}}});
  add({.name = "whfix_byte_order_mark_then_a_white_line", .program = wh,
       .files = {{"in.pgn", bom + kWhiteIn + bom + kWhiteIn}},
       .console = ConvertedLine(1), .after = {{"new.pgn", bom + kWhiteOut + bom + kWhiteIn}}});

  // Blanks after the closing bracket are set aside and written back; values
  // go out as valid PGN strings, and the long-line check counts the escapes.
  add({.name = "evfix_blanks_after_the_bracket_and_quotes_in_full_names", .program = ev,
       .files = {{"in.pgn", "[Event \"ChR#1\"] \r\n[Event \"MS#2 {x\"y}\"]\t \r\n"
                            "[Event \"BS\"]\r\n[Event \"LN\"]\r\n"},
                 {"evfix.txt", "ChR Chess Review\r\nMS Magyar Sakkszovetseg \"Benedek-60\"\r\n"
                               "BS Back\\\r\nLN " + std::string(39, 'n') + "\"\r\n"}},
       .console = TableLine(4) + EvfixSummary(4, 0, 2),
       .after = {{"new.pgn", "[Event \"Chess Review#1\"] \r\n"
                             "[Event \"Magyar Sakkszovetseg \\\"Benedek-60\\\"#2 {x\\\"y}\"]\t \r\n"
                             "[Event \"Back\\\\\"]\r\n"
                             "[Event \"" + std::string(39, 'n') + "\\\"\"]\r\n"},
                 // 50 bytes as read, 51 as written.
                 {"troubles.txt", "to long: [Event \"Magyar Sakkszovetseg \\\"Benedek-60\\\"#2 {x\\\"y}\"]\r\n"
                                  "to long: [Event \"" + std::string(39, 'n') + "\\\"\"]\r\n"}}});
  add({.name = "whfix_blanks_after_the_bracket_and_escape_pairs", .program = wh,
       .files = {{"in.pgn", "[White \"Gurgenidze, V.\"]  \r\n[White \"Alpha, B. \\\"Gamma\\\"\"]\r\n"
                            "[White \"Alpha, B. GammaC\\\\\"]\r\n[White \"Alpha, B. Gamma\"D\"]\r\n"}},
       .console = ConvertedLine(4),
       .after = {{"new.pgn", "[White \"Gurgenidze, V.\"]  \r\n[White \"Alpha_\\\"Gamma, B._\\\"\"]\r\n"
                             "[White \"Alpha_Gamma, B._C\\\\\"]\r\n[White \"Alpha_Gamma\\\", B._D\"]\r\n"}}});

  // First tries: --help and --version read, create and change no file.
  for (const Program program : {wh, ev}) {
    const std::string usage = program == wh ? kWhfixUsage : kEvfixUsage;
    const std::string title = program == wh
                                  ? "Whfix " VELMORA_VERSION " - Velmora co-author converter\n"
                                  : "Evfix " VELMORA_VERSION " - Velmora source name converter\n";
    const std::map<std::string, std::string> files = {
        {"in.pgn", kSmallWhite}, {"new.pgn", "earlier"}, {"troubles.txt", "earlier"}};
    add({.group = "CommandLine", .name = program == wh ? "whfix_help" : "evfix_help",
         .program = program, .args = {"--help"}, .files = files, .console = usage});
    add({.group = "CommandLine", .name = program == wh ? "whfix_version" : "evfix_version",
         .program = program,
         .args = {"--version", "in.pgn"}, .files = files, .banner = false, .console = CrLf(title)});
  }
  add({.group = "CommandLine", .name = "a_file_named_help_is_reached_as_dot_slash", .program = wh,
       .args = {"./--help"}, .files = {{"--help", kWhiteIn}},
       .console = ConvertedLine(1), .after = {{"new.pgn", kWhiteOut}}});
  add({.group = "CommandLine", .name = "help_is_only_the_whole_argument", .program = wh,
       .args = {"--helpful"}, .status = 1, .console = CrLf("Input PGN database not found\n")});

  // Files a run makes are its own, whatever mode the file-creation mask
  // gives them; one that was there read-only before the run is refused.
  add({.group = "Opening", .name = "whfix_writes_new_pgn_under_a_mask_without_write_bits",
       .program = wh, .files = {{"in.pgn", kWhiteIn}}, .umask = 0222,
       .console = ConvertedLine(1), .after = {{"new.pgn", kWhiteOut}}, .linuxOnly = kByUmask});
  add({.group = "Opening", .name = "evfix_writes_both_files_under_a_mask_without_write_bits",
       .program = ev, .files = {{"in.pgn", kSmallEvent}, {"evfix.txt", kTable}}, .umask = 0222,
       .console = TableLine(2) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByUmask});
}

const std::vector<Case>& CaseTable() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> all;
    AddWhfixRuns(all);
    AddEvfixRuns(all);
    AddOpening(all);
    AddReading(all);
    AddWriting(all);
    AddProblemFile(all);
    AddConsole(all);
    AddMemory(all);
    AddNotRegularFiles(all);
    AddRealWorld(all);
    return all;
  }();
  return cases;
}

// The fixtures above cross the buffer boundaries where their names say.
TEST(CaseTable, FixturesMeetTheBufferBoundaries) {
  EXPECT_LT(LineFillingBlocks(1), 9000);   // reading: a buffer went out before line 9001
  EXPECT_GT(LineFillingBlocks(2), 9100);   // and only one
  EXPECT_GT(LineFillingBlocks(2), 10000);  // writing: one hand-over in the loop for 10000 lines
  EXPECT_LT(LineFillingBlocks(2), 20000);  // two for 20000
  EXPECT_GT(LineFillingBlocks(3), 20000);  // the third at close
}

// A device that existed before the run and has no write bit is read-only, as
// a regular file is, also for root. Making the device needs that right.
TEST(CaseTable, ReadOnlyDeviceAsNewPgnIsRefused) {
  const TempDir probe;
  if (::mknod((probe.path() / "null").c_str(), S_IFCHR | 0444, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no right to make a device node here";
  }
  const Case c = {.group = "Opening", .name = "read_only_device_as_new_pgn", .program = wh,
                  .files = {{"in.pgn", kWhiteIn}},
                  .arrange = [](const fs::path& dir) {
                    ASSERT_EQ(0, ::mknod((dir / "new.pgn").c_str(), S_IFCHR | 0444, ::makedev(1, 3)));
                  },
                  .status = 1, .console = CrLf("Cannot create new.pgn.\n"), .linuxOnly = kByDevice};
  RunCase(c, {.name = "Linux"});
}

// The out-of-memory report names one fixed place in the program: the same in
// every run of a build, and inside the program's own image.
TEST(CaseTable, OutOfMemoryReportHasAFixedAddress) {
#ifdef VELMORA_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot work under the sanitizers' shadow memory";
#endif
  const fs::path program = ProgramPath(wh, {.name = "Linux"});
  std::vector<std::string> addresses;
  for (int run = 0; run < 3; ++run) {
    const TempDir dir;
    fs::create_symlink("/dev/zero", dir.path() / "in.pgn");
    const ::Run result =
        LaunchOn({.name = "Linux"}, program, {"in.pgn"},
                 {.dir = dir.path(), .limits = {.addressSpace = kProgramMemory}});
    ASSERT_EQ(1, result.status);
    const std::size_t at = result.console.find("Exception OutOfMemory in module whfix at ");
    ASSERT_NE(std::string::npos, at) << result.console;
    addresses.push_back(result.console.substr(at + 41, 8));
  }
  EXPECT_EQ(addresses[0], addresses[1]);
  EXPECT_EQ(addresses[0], addresses[2]);
  EXPECT_LT(std::stoul(addresses[0], nullptr, 16), fs::file_size(program));
}
