// event_rewrite_test.cpp: the Event word classes, the lookup and the
// composition, checked on whole lines with their problem lines.
#include "evfix/event_rewrite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "test_support/test_files.h"

namespace velmora {
namespace {

// Rewrites Event lines against a table and collects troubles.txt.
class EventRun {
 public:
  explicit EventRun(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
    for (const auto& [abbreviation, fullName] : entries) table.Add(abbreviation, fullName);
    troubles.Create(problemPath());
    EXPECT_EQ(0, status.TakeIoError());
    work.keepParts = true;  // as the check asks, so that the parts can be compared
  }

  std::string Rewrite(const std::string& line) {
    std::string rewritten = line;
    RewriteEventLine(rewritten, table, problems, work);
    return rewritten;
  }
  // The short path alone: false when it does not take the line, which must
  // then be left as it was.
  bool RewriteShort(std::string& line) {
    return RewriteUsualEventLine(line, table, problems, work);
  }
  void RewriteGeneral(std::string& line) { RewriteAnyEventLine(line, table, problems, work); }
  const EventParts& Parts() const { return work.parts; }

  // The text of troubles.txt so far.
  std::string Problems() {
    troubles.Close();
    EXPECT_EQ(0, status.TakeIoError());
    return ReadBytes(problemPath());
  }

  IoStatus status;
  ProblemFile troubles{status};
  ProblemLog problems{troubles};

 private:
  std::string problemPath() const { return (dir.path() / "troubles.txt").string(); }

  TempDir dir;
  ConversionTable table;
  EventWork work;
};

EventRun ExampleRun() {
  return EventRun{{"XY", "Example Chess Review"},
                  {"ABC", "Alpha Bulletin"},
                  {"QR", ""},
                  {"QR", "Quiet Review"}};
}

TEST(RewriteEventLine, TheExampleValues) {
  const struct {
    std::string value, want, problems;
  } cases[] = {
      {"XY", "Example Chess Review", ""},
      {"XY#12", "Example Chess Review#12", ""},
      {"XY-12 2.c", "Example Chess Review-12 2.c", ""},
      {"XY {a} 1.p @b", "Example Chess Review 1.p {a} @b", ""},
      {"ABC XY", "Example Chess Review", ""},
      {"ABC#3 XY", "Example Chess Review#3", ""},
      {"XY 10.p 2.c", "Example Chess Review 2.c", ""},
      {"ABC 1-2.p XY", "Example Chess Review-2.p 1-2.p", ""},
      {"XY #5", "#5", "unknown: \r\n"},
      {"XY 1-2.p", "1-2.p 1-2.p", "unknown: 1\r\n"},
      {"XY#1-2", "XY#1-2", "unknown: XY#1-2\r\n"},
      {"X-Y#12345", "X-Y#12345", "unknown: X-Y#1\r\n"},
      {"XY {after correction}", "correction} {after", "unknown: correction}\r\n"},
      {"QQ {a} 1.p", "QQ 1.p {a}", "unknown: QQ\r\n"},
      {"xy", "xy", "unknown: xy\r\n"},
      {"XY 1.P", "1.P", "unknown: 1.P\r\n"},
      {"QR", "QR", "unknown: QR\r\n"},
      {"", "", "unknown: \r\n"},
      {"{x}", " {x}", "unknown: \r\n"},
      {"XY#12 3.p {version} @w", "Example Chess Review#12 3.p {version} @w", ""},
      {"XY#123 3.p {version} @w", "Example Chess Review#123 3.p {version} @w",
       "to long: [Event \"Example Chess Review#123 3.p {version} @w\"]\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EventRun run = ExampleRun();
    EXPECT_EQ("[Event \"" + c.want + "\"]", run.Rewrite("[Event \"" + c.value + "\"]"));
    EXPECT_EQ(c.problems, run.Problems());
    EXPECT_EQ(c.problems.find("unknown") == 0 ? 1 : 0, run.problems.UnknownCount());
    EXPECT_EQ(c.problems.find("to long") == 0 ? 1 : 0, run.problems.LongCount());
  }
}

TEST(ClassifyEventWords, MarkerCombinations) {
  const struct {
    std::string value, source, suffix, award, remarks;
  } cases[] = {
      // Both split markers: the split point is the sum of their positions.
      {"AB#-12", "AB#-12", "", "", ""},
      {"AB#-123", "AB#-12", "3", "", ""},
      {"A-#", "A-#", "", "", ""},
      {"#-", "#-", "", "", ""},
      {"-#x", "-#", "x", "", ""},
      // A split marker first leaves the source empty.
      {"XY -5", "", "-5", "", ""},
      // An earlier split word's suffix stays beside a later plain word.
      {"AB#7 XY", "XY", "#7", "", ""},
      // Remark markers win over every other marker.
      {"XY a#{b 1.p@", "XY", "", "", "a#{b 1.p@"},
      // Award markers are case-sensitive and need the full stop.
      {"XY 1.C 1.HM 1.hm", "1.HM", "", "1.hm", ""},
      {"XY p.c", "XY", "", "p.c", ""},
      {"XY .h", ".h", "", "", ""},
      // A word that is both split and award.
      {"XY#3.p", "XY", "#3.p", "XY#3.p", ""},
      // Control bytes at a word's end are not part of it; inside they are.
      {"XY\t 1.p\x01", "XY", "", "1.p", ""},
      {"X\tY", "X\tY", "", "", ""},
      {"  XY   #12  ", "", "#12", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WordCursor cursor;
    std::string line = "[Event \"" + c.value + "\"]";
    SplitTagLine(line, cursor);
    EventParts parts;
    parts.source = "left over";
    ClassifyEventWords(cursor, parts);
    EXPECT_EQ(c.source, parts.source);
    EXPECT_EQ(c.suffix, parts.suffix);
    EXPECT_EQ(c.award, parts.award);
    EXPECT_EQ(c.remarks, parts.remarks);
    std::string_view word;
    EXPECT_FALSE(NextWord(cursor, word));
  }
}

TEST(ClassifyEventWords, LongWordsUseExactPositions) {
  // Markers far into a word: an 8-bit position would wrap and lose them.
  const std::string filler(300, 'a');
  WordCursor cursor;
  std::string line = "[Event \"" + filler + "-" + filler + " " + filler + ".hm\"]";
  SplitTagLine(line, cursor);
  EventParts parts;
  ClassifyEventWords(cursor, parts);
  EXPECT_EQ(filler, parts.source);
  EXPECT_EQ("-" + filler, parts.suffix);
  EXPECT_EQ(filler + ".hm", parts.award);
}

TEST(LookupSource, EmptyAbbreviationAndEmptyFullName) {
  const struct {
    std::string name;
    std::initializer_list<std::pair<std::string_view, std::string_view>> table;
    std::string value, want, problems;
  } cases[] = {
      {"empty source, no empty abbreviation", {{"XY", "X"}}, "1.p", " 1.p", "unknown: \r\n"},
      {"empty source takes the first empty abbreviation",
       {{"", "Nameless"}, {"", "Other"}},
       "#5 {r}",
       "Nameless#5 {r}",
       ""},
      {"first empty abbreviation has no name",
       {{"", ""}, {"", "Other"}},
       "#5",
       "#5",
       "unknown: \r\n"},
      {"source of five bytes never matches",
       {{"ABCDE", "Cut"}, {"ABCD", "Four"}},
       "ABCDE",
       "ABCDE",
       "unknown: ABCDE\r\n"},
      {"no table at all", {}, "XY", "XY", "unknown: XY\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventRun run(c.table);
    EXPECT_EQ("[Event \"" + c.want + "\"]", run.Rewrite("[Event \"" + c.value + "\"]"));
    EXPECT_EQ(c.problems, run.Problems());
  }
}

TEST(RewriteEventLine, LongLineLimitCountsTheWholeLine) {
  EventRun run{{"XY", "Example Chess Review"}};
  const std::string fifty = "[Event \"" + std::string(40, 'n') + "\"]";
  const std::string fiftyOne = "[Event \"" + std::string(41, 'n') + "\"]";
  const std::string longHead = "[Eventful and long head of a line \"XY\"]";
  ASSERT_EQ(50u, fifty.size());
  EXPECT_EQ(fifty, run.Rewrite(fifty));
  EXPECT_EQ(fiftyOne, run.Rewrite(fiftyOne));
  EXPECT_EQ("[Eventful and long head of a line \"Example Chess Review\"]", run.Rewrite(longHead));
  const std::string nnn40(40, 'n');
  EXPECT_EQ("unknown: " + nnn40 + "\r\nunknown: " + nnn40 + "n\r\nto long: " + fiftyOne +
                "\r\nto long: [Eventful and long head of a line \"Example Chess Review\"]\r\n",
            run.Problems());
  EXPECT_EQ(2, run.problems.UnknownCount());
  EXPECT_EQ(2, run.problems.LongCount());
}

TEST(RewriteEventLine, LongLineLimitCountsCharacters) {
  // Two-byte letters: a full name of 40 of them makes a line of 50
  // characters and 90 bytes.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "Ж";
  const struct {
    std::string fullName;
    bool listed;
  } cases[] = {
      {forty, false},                            // 50 characters
      {forty + "Ж", true},                       // 51
      {forty + "x", true},                       // 51
      {forty.substr(0, 78) + "\xD0\xD0", true},  // 51: bytes of no sequence, one each
      {forty.substr(0, 78) + "\\\"", true},      // 51: an escape pair counts as written
      {forty.substr(0, 78) + "\"", true},        // 51: a quote goes out escaped
      {forty.substr(0, 78) + "x", false},        // 50
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fullName);
    EventRun run{{"XY", c.fullName}};
    const std::string line = run.Rewrite("[Event \"XY\"]");
    EXPECT_EQ(c.listed ? "to long: " + line + "\r\n" : "", run.Problems());
    EXPECT_EQ(c.listed ? 1 : 0, run.problems.LongCount());
  }
}

// The short path against the general code: random lines of the bytes where
// the two could part (spaces alone and in runs, every marker, known and
// unknown sources, full names with quotes, long values, tabs, quotes,
// backslashes, high bytes). Where the short path takes a line it writes what
// the general code writes, lists the same problems and leaves the same parts
// for the check; where it does not, it leaves the line as it was.
TEST(RewriteUsualEventLine, WritesWhatTheGeneralCodeWrites) {
  static constexpr std::string_view kPieces[] = {
      " ",   "  ", "XY", "ABC", "QR", "Q",  "x",  "#",  "-",
      "12",  ".p", ".c", ".hm", ".h", "{",  "}",  "@",  "a-remark-that-makes-it-long",
      ".",   "c",  "m",  "p",   "h",  "\t", "\"", "\\", "\xC3\xA9",
      "\x01"};
  const auto table = [] {
    return EventRun{{"XY", "Example Chess Review"},
                    {"ABC", "Alpha \"Bulletin\""},
                    {"QR", ""},
                    {"Q", "Back\\slash"}};
  };
  EventRun shortRun = table();
  EventRun generalRun = table();
  std::mt19937 random(20261213);
  std::size_t taken = 0;
  std::size_t takenLong = 0;  // values of 64 bytes or more, walked byte by byte
  constexpr int kLines = 20000;
  for (int n = 0; n < kLines; ++n) {
    std::string value;
    // Every fifth line longer: values of 64 bytes and more are walked
    // apart from the shorter ones.
    const int pieces = static_cast<int>(random() % 10) + (n % 5 == 4 ? 10 : 0);
    // Most lines of usual bytes alone, so that the short path takes many.
    const std::size_t usual = n % 2 == 0 ? 23 : std::size(kPieces);
    for (int i = 0; i < pieces; ++i) value += kPieces[random() % usual];
    const std::string line = "[Event " + std::string(random() % 2, ' ') + "\"" + value + "\"]";
    std::string shortPath = line;
    if (!shortRun.RewriteShort(shortPath)) {
      EXPECT_EQ(line, shortPath) << "changed a line it did not take";
      continue;
    }
    ++taken;
    if (value.size() >= 64) ++takenLong;
    std::string general = line;
    generalRun.RewriteGeneral(general);
    EXPECT_EQ(general, shortPath) << "the line " << line;
    const EventParts& a = shortRun.Parts();
    const EventParts& b = generalRun.Parts();
    EXPECT_TRUE(a.source == b.source && a.suffix == b.suffix && a.award == b.award &&
                a.remarks == b.remarks && a.sourceWords == b.sourceWords &&
                a.awardWords == b.awardWords)
        << "other parts for " << line;
  }
  EXPECT_GT(taken, kLines / 3u);
  EXPECT_GT(takenLong, kLines / 100u);
  EXPECT_EQ(generalRun.Problems(), shortRun.Problems());
  EXPECT_EQ(generalRun.problems.UnknownCount(), shortRun.problems.UnknownCount());
  EXPECT_EQ(generalRun.problems.LongCount(), shortRun.problems.LongCount());
}

}  // namespace
}  // namespace velmora
