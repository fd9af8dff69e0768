// evfix_runs.cpp: whole runs of evfix: converting, troubles.txt, the conversion file's stops.
#include <string>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// Registers whole evfix runs. Each row gives the files beforehand, the arguments, the expected
// status and console text, and the files expected afterwards.
void AddEvfixRuns(const Group& add) {
  // With no arguments the usage shows and the status is 1, even though no evfix.txt exists.
  add({.name = "usage_without_argument_needs_no_conversion_file",
       .program = ev,
       .args = {},
       .status = 1,
       .console = kEvfixUsage});

  // Every kind of line end, a blank after a bracket (set aside and written
  // back), a Ctrl-Z run that ends a line, and Ctrl-Z bytes that are left out.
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
      "1.e4 *\x1a"
      "[Event \"XY\"]\x1a\r\n\x1a"s;
  // Every line end becomes CRLF, including a lone CR and a trailing Ctrl-Z. The Ctrl-Z bytes
  // disappear, and the line that starts with a blank stays as it was. "QQ {a} 1.p" is reordered to
  // "QQ 1.p {a}" even though QQ is unknown.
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
      "1.e4 *\r\n"
      "[Event \"Example Chess Review\"]\r\n"s;
  // Unknown sources here are QQ, the empty value and the lowercase xy. The #123 line is listed as
  // too long but is still written converted.
  const std::string problems =
      "unknown: QQ\r\n"
      "to long: [Event \"Example Chess Review#123 3.p {version} @w\"]\r\n"
      "unknown: \r\n"
      "unknown: xy\r\n";
  // EvfixSummary(8, 3, 1) counts the input's nine Event lines minus the one after a blank, three
  // unknown sources and one long line. The earlier troubles.txt is replaced.
  add({.name = "converts_event_lines_and_lists_problems",
       .program = ev,
       .files = {{"evfix.txt", kExampleTable},
                 {"in.pgn", input},
                 {"troubles.txt", "an earlier run's problems\r\n"}},
       .console = TableLine(4) + EvfixSummary(8, 3, 1),
       .after = {{"new.pgn", output}, {"troubles.txt", problems}}});

  // 2345 Event lines: 3 unconverted sources and 12 long lines.
  {
    // Each record is an Event line, a White line, a blank line, the moves and a blank line.
    std::string in, out, troubles;
    for (int i = 1; i <= 2345; ++i) {
      std::string value = "XY#" + std::to_string(i);
      std::string converted = "Example Chess Review#" + std::to_string(i);
      // i % 1000 == 7 picks 7, 1007 and 2007, which gives the three unconverted sources.
      if (i % 1000 == 7) {
        value = "QQ";
        converted = "QQ";
        troubles += "unknown: QQ\r\n";
      } else if (i % 200 == 1) {
        // i % 200 == 1 picks 1, 201, … up to 2201, which gives twelve long lines. The else keeps
        // them apart from the QQ rows.
        value += " 1.p {a-much-longer-remark}";
        converted += " 1.p {a-much-longer-remark}";
        troubles += "to long: [Event \"" + converted + "\"]\r\n";
      }
      in += "[Event \"" + value + "\"]\r\n[White \"Alpha, B.\"]\r\n\r\n1.e4 *\r\n\r\n";
      out += "[Event \"" + converted + "\"]\r\n[White \"Alpha, B.\"]\r\n\r\n1.e4 *\r\n\r\n";
    }
    // The progress counts 1000 and 2000 are printed as the run passes them.
    add({.name = "typical_run_with_progress",
         .program = ev,
         .files = {{"evfix.txt", kExampleTable}, {"in.pgn", in}},
         .console = TableLine(4) + CrLf("1000\n2000\n") + EvfixSummary(2345, 3, 12),
         .after = {{"new.pgn", out}, {"troubles.txt", troubles}}});
  }

  // No problems leave an empty problem file.
  const struct {
    std::string_view name;
    std::string table, input, output;
    // entries feeds TableLine and studies feeds EvfixSummary. The second input shows how line ends
    // are mapped: a lone CR, a lone LF and the trailing "\n\r" become CRLF each.
    int entries, studies;
  } clean[] = {
      {"no_problems_all_converted", kExampleTable, "[Event \"XY\"]\r\n",
       "[Event \"Example Chess Review\"]\r\n", 4, 1},
      {"no_problems_no_event_lines", kExampleTable, "[White \"x\"]\r1.e4\n\r",
       "[White \"x\"]\r\n1.e4\r\n\r\n", 4, 0},
      {"no_problems_empty_database", "", "", "", 0, 0},
  };
  for (const auto& c : clean) {
    add({.name = c.name,
         .program = ev,
         .files = {{"evfix.txt", c.table},
                   {"in.pgn", c.input},
                   {"troubles.txt", "an earlier run's problems\r\n"}},
         .console = TableLine(c.entries) + EvfixSummary(c.studies, 0, 0),
         .after = {{"new.pgn", c.output}, {"troubles.txt", ""}}});
  }

  // Stops at the conversion file come before the input is opened: files of
  // an earlier run stay as they were.
  std::string oversized;
  // 4001 lines, one more than the 4000 allowed. The i % 1000 repeats source names, but the count
  // alone stops the run.
  for (int i = 0; i < 4001; ++i)
    oversized.append("E").append(std::to_string(i % 1000)).append(" N\r\n");
  const struct {
    std::string_view name;
    // A nullopt table means no evfix.txt is written at all.
    std::optional<std::string> table;
    std::string message;
  } tableStops[] = {
      {"conversion_file_missing", std::nullopt, "Error reading evfix.txt. Does it exist?\n"},
      {"conversion_file_bad_line", kExampleTable + "ABCDE Long Name\r\n",
       "Bad file evfix.txt, line: 5\n"},
      {"conversion_file_empty_line_at_the_end", "XY Name\r\n\r\n", "Bad file evfix.txt, line: 2\n"},
      {"conversion_file_lf_and_bad", "XY Velmora\nAB Other\nVelmora XY\n",
       "Bad file evfix.txt, line: 3\n"},
      {"conversion_file_more_than_4000_entries", oversized,
       "Bad file evfix.txt, more than 4000 entries\n"},
  };
  for (const auto& s : tableStops) {
    std::map<std::string, std::string> files = {{"in.pgn", "[Event \"XY\"]\r\n"},
                                                {"new.pgn", "earlier new.pgn"},
                                                {"troubles.txt", "earlier troubles"}};
    // Only rows that have a table get an evfix.txt.
    if (s.table) files["evfix.txt"] = *s.table;
    add({.name = s.name, .program = ev, .files = files, .status = 1, .console = CrLf(s.message)});
  }

  // A table with LF line ends still works: AB#2 becomes Other#2, with the suffix kept.
  add({.name = "lf_conversion_file_is_read_line_by_line",
       .program = ev,
       .files = {{"evfix.txt", "XY Example\nAB Other\n"},
                 {"in.pgn", "[Event \"XY\"]\r\n[Event \"AB#2\"]\r\n"}},
       .console = TableLine(2) + EvfixSummary(2, 0, 0),
       .after = {{"new.pgn", "[Event \"Example\"]\r\n[Event \"Other#2\"]\r\n"},
                 {"troubles.txt", ""}}});
  // The table is read first (TableLine(4)), then the missing input stops the run, and no new.pgn
  // is made.
  add({.name = "missing_input_comes_after_the_table",
       .program = ev,
       .args = {"missing.pgn"},
       .files = {{"evfix.txt", kExampleTable}, {"troubles.txt", "earlier troubles"}},
       .status = 1,
       .console = TableLine(4) + CrLf("Input PGN database not found\n"),
       .after = {{"new.pgn", kAbsent}}});

  // troubles.txt cannot be created: new.pgn has been created and stays empty.
  const std::string event = "[Event \"QQ\"]\r\n";
  const Text cannotCreate = TableLine(4) + CrLf("Cannot create troubles.txt.\n");
  const std::map<std::string, std::string> before = {
      {"evfix.txt", kExampleTable}, {"in.pgn", event}, {"new.pgn", "earlier new.pgn"}};
  // Takes the map by value and sets one entry, so before stays unchanged for the other rows.
  auto with = [](std::map<std::string, std::string> files, const std::string& name,
                 const std::string& bytes) {
    files[name] = bytes;
    return files;
  };
  // This row and the next two show three ways troubles.txt cannot be created: it is read-only, it
  // is a directory, or it is the input itself.
  add({.name = "problem_file_read_only",
       .program = ev,
       .files = with(before, "troubles.txt", "earlier troubles"),
       .arrange = MakeReadOnly("troubles.txt"),
       .status = 1,
       .console = cannotCreate,
       .after = {{"new.pgn", ""}}});
  add({.name = "problem_file_is_a_directory",
       .program = ev,
       .dirs = {"troubles.txt"},
       .files = before,
       .status = 1,
       .console = cannotCreate,
       .after = {{"new.pgn", ""}}});
  add({.name = "problem_file_is_the_input",
       .program = ev,
       .args = {"troubles.txt"},
       .files = with(before, "troubles.txt", event),
       .status = 1,
       .console = cannotCreate,
       .after = {{"new.pgn", ""}}});

  // evfix.txt and troubles.txt in the current directory, new.pgn beside the input.
  add({.name = "files_go_where_they_belong",
       .program = ev,
       .args = {"../db/studies.pgn"},
       .cwd = "work",
       .files = {{"work/evfix.txt", kExampleTable},
                 {"db/evfix.txt", "XY From the wrong directory\r\n"},
                 {"db/studies.pgn", "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n"}},
       .console = TableLine(4) + EvfixSummary(2, 1, 0),
       .after = {{"db/new.pgn", "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n"},
                 {"work/troubles.txt", "unknown: QQ\r\n"}}});
}

// Registers these rows under the group name "Evfix".
const RegisteredGroup kGroup("Evfix", AddEvfixRuns);

}  // namespace

}  // namespace velmora
