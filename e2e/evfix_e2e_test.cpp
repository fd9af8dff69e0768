// evfix_e2e_test.cpp: whole runs of the built evfix, as a user starts it.
// Every test checks the console bytes, the exit status and the files after.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

using namespace std::string_literals;

// Expected right after the banner when evfix gets no input name; that run needs no evfix.txt, so
// the usage text comes before any conversion file is read.
const std::string kUsage = CrLf(
    "using: Evfix <input PGN name>\n"
    "       output is new.pgn\n"
    "       and troubles.txt is created with problems description\n");

const std::string kTable =
    "/* the worked example\r\n"
    "XY Example Chess Review\r\n"
    "ABC  Alpha Bulletin   \r\n"
    "QR \r\n"
    "QR Quiet Review\r\n"
    "XY Other Review /* a remark\r\n";

TEST(EvfixRun, UsageWithoutArgumentNeedsNoConversionFile) {
  const TempDir dir;
  // No conversion file exists in the directory, yet the expected console is only the banner and
  // the usage text, with status 0 and no output files.
  const RunResult run = RunIn(dir.path(), kEvfixPath, "");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kEvfixPath) + kUsage, run.console);
  EXPECT_FALSE(fs::exists(dir.path() / "new.pgn"));
  EXPECT_FALSE(fs::exists(dir.path() / "troubles.txt"));
}

// One input covering most line-end and value edge cases. Six lines open with [Event: the line with
// a leading blank is not counted. Expected problems: four unknown sources and one long line.
TEST(EvfixRun, ConvertsEventLinesAndListsProblems) {
  const TempDir dir;
  WriteBytes(dir.path() / "evfix.txt", kTable);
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
      "[Event \"xy\"]\x1a[Event \"XY\"]\r\n"s;
  // Lengths decide the long line: the #12 line is 50 bytes and passes, while the #123 line is 51
  // bytes. It is still converted and written, and it is also listed as "to long". Nothing after
  // the \x1a byte reaches new.pgn, and the \xe9 and \x00 bytes pass through unchanged.
  const std::string output =
      "[Event \"Example Chess Review#12 3.p {version} @w\"]\r\n"
      "[White \"Alpha, B. GammaCD\"]\r\n"
      "[Event \"\"QQ-2.p 1.p {a}\"]\r\n"
      "[Event \"Example Chess Review#123 3.p {version} @w\"]\r\n"
      "[EventDate \"1990\"]\r\n"
      " [Event \"XY\"]\r\n"
      "[Event \"\"]\r\n"
      "[Event \"XY\"#3\"]\r\n"
      "1.e4 \xe9\x00 *\r\n"
      "[Event \"xy\"]\r\n"s;
  // An LF does not end a line, and a blank after the bracket stays in the
  // value: both lines are rewritten by position, as they are.
  const std::string problems =
      "unknown: \"QQ\r\n"
      "to long: [Event \"Example Chess Review#123 3.p {version} @w\"]\r\n"
      "unknown: \r\n"
      "unknown: XY\"\r\n"
      "unknown: xy\r\n";
  WriteBytes(dir.path() / "in.pgn", input);
  // An earlier troubles.txt must be replaced, not appended to.
  WriteBytes(dir.path() / "troubles.txt", "an earlier run's problems\r\n");
  const RunResult run = RunWithArgument(dir.path(), kEvfixPath, "in.pgn");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kEvfixPath) + TableLine(4) + EvfixSummary(6, 4, 1), run.console);
  EXPECT_EQ(output, ReadBytes(dir.path() / "new.pgn"));
  EXPECT_EQ(problems, ReadBytes(dir.path() / "troubles.txt"));
  // The input file must be left exactly as written.
  EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
}

TEST(EvfixRun, TypicalRunWithProgress) {
  // 2345 Event lines: 3 unconverted sources and 12 long lines.
  const TempDir dir;
  WriteBytes(dir.path() / "evfix.txt", kTable);
  std::string input, output, problems;
  // Every 1000th Event line is expected to print its count, so 2345 lines give the 1000 and 2000
  // progress lines.
  for (int i = 1; i <= 2345; ++i) {
    std::string value = "XY#" + std::to_string(i);
    std::string converted = "Example Chess Review#" + std::to_string(i);
    // i % 1000 == 7 picks i = 7, 1007 and 2007: three unknown sources. i % 200 == 1 picks 1, 201,
    // ..., 2201: twelve long lines. The two sets never meet.
    if (i % 1000 == 7) {
      value = "QQ";
      converted = "QQ";
      problems += "unknown: QQ\r\n";
    } else if (i % 200 == 1) {
      value += " 1.p {a-much-longer-remark}";
      converted += " 1.p {a-much-longer-remark}";
      problems += "to long: [Event \"" + converted + "\"]\r\n";
    }
    input += "[Event \"" + value + "\"]\r\n[White \"Alpha, B.\"]\r\n\r\n1.e4 *\r\n\r\n";
    output += "[Event \"" + converted + "\"]\r\n[White \"Alpha, B.\"]\r\n\r\n1.e4 *\r\n\r\n";
  }
  WriteBytes(dir.path() / "in.pgn", input);
  const RunResult run = RunWithArgument(dir.path(), kEvfixPath, "in.pgn");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kEvfixPath) + TableLine(4) + CrLf("1000\n2000\n") + EvfixSummary(2345, 3, 12),
            run.console);
  // Compared with EXPECT_TRUE so that a failure does not print both strings, each over a hundred
  // kilobytes.
  EXPECT_TRUE(output == ReadBytes(dir.path() / "new.pgn"));
  EXPECT_EQ(problems, ReadBytes(dir.path() / "troubles.txt"));
  EXPECT_TRUE(input == ReadBytes(dir.path() / "in.pgn"));
}

TEST(EvfixRun, NoProblemsLeaveAnEmptyProblemFile) {
  const struct {
    std::string name, table, input, output;
  } cases[] = {
      {"all converted", kTable, "[Event \"XY\"]\r\n", "[Event \"Example Chess Review\"]\r\n"},
      {"no Event lines", kTable, "[White \"x\"]\r1.e4\n\r", "[White \"x\"]\r\n1.e4\n\r\n"},
      {"no Event lines, LF", kTable, "[White \"x\"]\n1.e4\r", "[White \"x\"]\r\n1.e4\r\n"},
      {"empty database", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteBytes(dir.path() / "evfix.txt", c.table);
    WriteBytes(dir.path() / "in.pgn", c.input);
    WriteBytes(dir.path() / "troubles.txt", "an earlier run's problems\r\n");
    const RunResult run = RunWithArgument(dir.path(), kEvfixPath, "in.pgn");
    EXPECT_EQ(0, run.status);
    // Only the first case holds an Event line, and it holds just one, so a check of the input's
    // start is enough to count studies here.
    const int studies = c.input.find("[Event") == 0 ? 1 : 0;
    EXPECT_EQ(Banner(kEvfixPath) + TableLine(c.table.empty() ? 0 : 4) + EvfixSummary(studies, 0, 0),
              run.console);
    EXPECT_EQ(c.output, ReadBytes(dir.path() / "new.pgn"));
    // Even with no problems, troubles.txt is rewritten as empty rather than left as it was.
    EXPECT_EQ("", ReadBytes(dir.path() / "troubles.txt"));
    EXPECT_EQ(c.input, ReadBytes(dir.path() / "in.pgn"));
  }
}

// Stops at the conversion file come before the input is opened: files of an
// earlier run stay as they were.
TEST(EvfixRun, ConversionFileStops) {
  std::string oversized;
  // Codes repeat every 1000 lines (E0 to E999), yet 4001 lines still stop the run, so repeated
  // codes count toward the limit.
  for (int i = 0; i < 4001; ++i) oversized.append("E").append(std::to_string(i % 1000)).append(" N\r\n");
  const struct {
    std::string name;
    bool present;
    std::string table;
    std::string console;
  } cases[] = {
      {"missing", false, "", "Error reading evfix.txt. Does it exist?\n"},
      {"bad line", true, kTable + "ABCDE Long Name\r\n", "Bad file evfix.txt, line: 5\n"},
      {"empty line at the end", true, "XY Name\r\n\r\n", "Bad file evfix.txt, line: 2\n"},
      {"LF-only, bad", true, "Velmora XY\nAB Other\n", "Bad file evfix.txt, line: 1\n"},
      {"more than 4000 entries", true, oversized, "Bad file evfix.txt, more than 4000 entries\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    if (c.present) WriteBytes(dir.path() / "evfix.txt", c.table);
    const std::string input = "[Event \"XY\"]\r\n";
    WriteBytes(dir.path() / "in.pgn", input);
    WriteBytes(dir.path() / "new.pgn", "earlier new.pgn");
    WriteBytes(dir.path() / "troubles.txt", "earlier troubles");
    const RunResult run = RunWithArgument(dir.path(), kEvfixPath, "in.pgn");
    // Each stop still exits with status 0; only the console tells the runs apart.
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Banner(kEvfixPath) + CrLf(c.console), run.console);
    EXPECT_EQ("earlier new.pgn", ReadBytes(dir.path() / "new.pgn"));
    EXPECT_EQ("earlier troubles", ReadBytes(dir.path() / "troubles.txt"));
    EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
  }
}

// Unlike the input database, the conversion file treats an LF as a line end, so this LF-only table
// loads two entries.
TEST(EvfixRun, LfConversionFileReadsLineByLine) {
  const TempDir dir;
  WriteBytes(dir.path() / "evfix.txt", "XY Example\nAB Other\n");
  WriteBytes(dir.path() / "in.pgn", "[Event \"XY\"]\r\n[Event \"AB#2\"]\r\n");
  const RunResult run = RunWithArgument(dir.path(), kEvfixPath, "in.pgn");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kEvfixPath) + TableLine(2) + EvfixSummary(2, 0, 0), run.console);
  EXPECT_EQ("[Event \"Example\"]\r\n[Event \"Other#2\"]\r\n", ReadBytes(dir.path() / "new.pgn"));
}

TEST(EvfixRun, MissingInputComesAfterTheTable) {
  const TempDir dir;
  WriteBytes(dir.path() / "evfix.txt", kTable);
  WriteBytes(dir.path() / "troubles.txt", "earlier troubles");
  const RunResult run = RunWithArgument(dir.path(), kEvfixPath, "missing.pgn");
  EXPECT_EQ(0, run.status);
  // The table line comes first, so the conversion file is read before the input is looked for.
  EXPECT_EQ(Banner(kEvfixPath) + TableLine(4) + CrLf("Input PGN database not found\n"),
            run.console);
  // No new.pgn is made, and the earlier troubles.txt stays as it was.
  EXPECT_FALSE(fs::exists(dir.path() / "new.pgn"));
  EXPECT_EQ("earlier troubles", ReadBytes(dir.path() / "troubles.txt"));
}

TEST(EvfixRun, ProblemFileThatCannotBeCreated) {
  const std::string input = "[Event \"QQ\"]\r\n";
  const struct {
    std::string name;
    std::string arg;
    void (*prepare)(const fs::path& dir);
  } cases[] = {
      {"read-only troubles.txt", "in.pgn",
       [](const fs::path& d) {
         WriteBytes(d / "troubles.txt", "earlier troubles");
         // Only the owner may read it, so evfix cannot open it for writing.
         fs::permissions(d / "troubles.txt", fs::perms::owner_read);
       }},
      {"troubles.txt is a directory", "in.pgn",
       [](const fs::path& d) { fs::create_directories(d / "troubles.txt"); }},
      {"the input is troubles.txt", "troubles.txt",
       [](const fs::path& d) { WriteBytes(d / "troubles.txt", "[Event \"QQ\"]\r\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteBytes(dir.path() / "evfix.txt", kTable);
    WriteBytes(dir.path() / "in.pgn", input);
    WriteBytes(dir.path() / "new.pgn", "earlier new.pgn");
    c.prepare(dir.path());
    // Kept only for a regular file, so that the check below can show that a failed create leaves
    // the old contents.
    const std::string before =
        fs::is_regular_file(dir.path() / "troubles.txt") ? ReadBytes(dir.path() / "troubles.txt") : "";
    const RunResult run = RunWithArgument(dir.path(), kEvfixPath, c.arg);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Banner(kEvfixPath) + TableLine(4) + CrLf("Cannot create troubles.txt.\n"),
              run.console);
    // new.pgn is created before troubles.txt is tried, so its earlier contents are lost even
    // though the run then stops.
    EXPECT_EQ("", ReadBytes(dir.path() / "new.pgn"));  // created, then left empty
    EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
    // Skipped where troubles.txt is a directory.
    if (fs::is_regular_file(dir.path() / "troubles.txt")) {
      EXPECT_EQ(before, ReadBytes(dir.path() / "troubles.txt"));
    }
  }
}

TEST(EvfixRun, FilesGoWhereTheyBelong) {
  // evfix.txt and troubles.txt in the current directory, new.pgn beside the input.
  const TempDir dir;
  fs::create_directories(dir.path() / "work");
  fs::create_directories(dir.path() / "db");
  WriteBytes(dir.path() / "work" / "evfix.txt", kTable);
  // A conversion file beside the input that must not be used; the expected outputs come from the
  // one in the current directory.
  WriteBytes(dir.path() / "db" / "evfix.txt", "XY From the wrong directory\r\n");
  const std::string input = "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n";
  WriteBytes(dir.path() / "db" / "studies.pgn", input);
  const RunResult run = RunWithArgument(dir.path() / "work", kEvfixPath, "../db/studies.pgn");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kEvfixPath) + TableLine(4) + EvfixSummary(2, 1, 0), run.console);
  EXPECT_EQ("[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n",
            ReadBytes(dir.path() / "db" / "new.pgn"));
  // troubles.txt lands in the current directory while new.pgn lands beside the input, so each is
  // checked to be absent from the other folder.
  EXPECT_EQ("unknown: QQ\r\n", ReadBytes(dir.path() / "work" / "troubles.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "db" / "troubles.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "work" / "new.pgn"));
  EXPECT_EQ(input, ReadBytes(dir.path() / "db" / "studies.pgn"));
}

}  // namespace
