// conversion_table_test.cpp: the conversion-file line rules and the index,
// which must answer exactly as a scan of the entries in file order.
#include "evfix/conversion_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support/test_files.h"

namespace velmora {
namespace {

using namespace std::string_literals;

struct Loaded {
  ConversionLoad outcome;
  std::int32_t lineNumber;
  std::vector<std::pair<std::string, std::string>> entries;
};

// Writes the bytes as evfix.txt in a fresh temporary directory and loads them with no observer,
// checking that opening and closing left no I/O error pending. It returns the outcome and the
// entries in slot order as owned strings.
Loaded Load(const std::string& fileBytes) {
  const TempDir dir;
  const std::string path = (dir.path() / "evfix.txt").string();
  WriteBytes(path, fileBytes);
  IoStatus status;
  LineReader reader(status);
  reader.Open(path);
  EXPECT_EQ(0, status.TakeIoError());
  ConversionTable table;
  const ConversionLoadResult result = ReadConversionLines(reader, table);
  reader.Close();
  EXPECT_EQ(0, status.TakeIoError());
  Loaded loaded{result.outcome, result.lineNumber, {}};
  // The views point into the table, which dies when Load returns, so each entry is copied to
  // strings first.
  for (std::int32_t i = 0; i < table.EntryCount(); ++i) {
    const ConversionEntry& entry = table.Entry(static_cast<std::size_t>(i));
    loaded.entries.emplace_back(entry.Abbreviation(), entry.FullName());
  }
  return loaded;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(ReadConversionLines, TheExampleFile) {
  const std::string file =
      "/* sources of the Velmora database\r\n"
      "XY Example Chess Review\r\n"
      "ABC  Alpha Bulletin   \r\n"
      "QR \r\n"
      "QR Quiet Review\r\n"
      "XY Other Review /* a remark\r\n";
  const Entries want = {{"XY", "Example Chess Review"},
                        {"ABC", "Alpha Bulletin"},
                        {"QR", ""},
                        {"QR", "Quiet Review"}};
  const Loaded whole = Load(file);
  EXPECT_EQ(ConversionLoad::kLoaded, whole.outcome);
  EXPECT_EQ(want, whole.entries);

  const Loaded bad = Load(file + "ABCDE Long Name\r\n");
  EXPECT_EQ(ConversionLoad::kBadLine, bad.outcome);
  EXPECT_EQ(5, bad.lineNumber);
}

TEST(ReadConversionLines, LineKindsAndFields) {
  // 151 bytes, one over kMaxFullNameLength, so only the first 150 are expected to remain.
  const std::string name151(151, 'n');
  // 149 letters and a blank. After "x" is appended, the trimmed name is 151 bytes, and cutting it
  // to 150 leaves the blank at its end: trimming comes before the cut.
  const std::string name150 = std::string(149, 'n') + " ";
  const struct {
    std::string name;
    std::string file;
    ConversionLoad outcome;
    std::int32_t lineNumber;  // only for a stopped load
    Entries entries;
  } cases[] = {
      {"empty file", "", ConversionLoad::kLoaded, 0, {}},
      {"comments only", "/* a\r\n/* b\r\n", ConversionLoad::kLoaded, 0, {}},
      {"empty line stops", "XY Name\r\n\r\n", ConversionLoad::kBadLine, 2, {{"XY", "Name"}}},
      {"last line without line end", "XY Name", ConversionLoad::kLoaded, 0, {{"XY", "Name"}}},
      {"space at position 5", "ABCD Name\r\n", ConversionLoad::kLoaded, 0, {{"ABCD", "Name"}}},
      {"space at position 6", "ABCDE Name\r\n", ConversionLoad::kBadLine, 1, {}},
      {"comments are not counted", "/*\r\n/*\r\n/*\r\nbad\r\n", ConversionLoad::kBadLine, 1, {}},
      {"a tab does not separate", "XY\tName\r\n", ConversionLoad::kBadLine, 1, {}},
      {"a tab before a late space", "XY\tSome Name\r\n", ConversionLoad::kBadLine, 1, {}},
      {"a tab before an early space",
       "XY\tS Name\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY\tS", "Name"}}},
      {"blanks stripped from both fields",
       "\tX\x01 \t Name \x1f\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"X", "Name"}}},
      {"leading space: empty abbreviation",
       " Some Name\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"", "Some Name"}}},
      {"nothing after the space", "QR \r\n", ConversionLoad::kLoaded, 0, {{"QR", ""}}},
      {"full name cut to 150",
       "XY " + name151 + "\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", name151.substr(0, 150)}}},
      {"cut after trimming keeps a blank",
       "XY " + name150 + "x\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", name150}}},
      {"duplicates all stored",
       "XY A\r\nXY B\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "A"}, {"XY", "B"}}},
      {"high bytes pass",
       "\xc4\xd6 \xe9t\xe9\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"\xc4\xd6", "\xe9t\xe9"}}},
      {"LF file",
       "XY Name\nAB Other\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Name"}, {"AB", "Other"}}},
      {"LF file with a comment",
       "XY Name\n/* x\nAB Other\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Name"}, {"AB", "Other"}}},
      {"LF file, bad", "Unusual\nAB Other\n", ConversionLoad::kBadLine, 1, {}},
      {"LF file, bad second line",
       "/* x\nXY Name\nUnusual\n",
       ConversionLoad::kBadLine,
       2,
       {{"XY", "Name"}}},
      {"a lone LF in a CR LF file ends a line",
       "XY Name\r\nAB Other\nCD x\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Name"}, {"AB", "Other"}, {"CD", "x"}}},
      {"lone CR lines",
       "XY Name\rAB Other\r",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Name"}, {"AB", "Other"}}},
      {"UTF-8 name cut before a split character",
       "XY " + std::string(149, 'n') + "é\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", std::string(149, 'n')}}},
      {"UTF-8 name cut after a whole character",
       "XY " + std::string(148, 'n') + "éx\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", std::string(148, 'n') + "é"}}},
      {"3-byte character at the cut",
       "XY " + std::string(148, 'n') + "€\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", std::string(148, 'n')}}},
      {"one-byte code page cut as bytes",
       "XY " + std::string(149, 'n') + "\xe9\xe9\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", std::string(149, 'n') + "\xe9"}}},
      {"Ctrl-Z bytes after line ends are left out",
       "XY Name\r\n\x1a"
       "AB Other\r\n\x1a",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Name"}, {"AB", "Other"}}},
      {"a Ctrl-Z run inside a line ends it",
       "XY Na\x1a\x1a"
       "AB Other\x1a\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Na"}, {"AB", "Other"}}},
      {"a byte order mark at a later line's start is left out",
       "XY Name\r\n\xEF\xBB\xBF"
       "AB Other\x1a\xEF\xBB\xBF\x1a"
       "CD Third\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Name"}, {"AB", "Other"}, {"CD", "Third"}}},
      {"a byte order mark is left out",
       "\xEF\xBB\xBFXY Name\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Name"}}},
      {"so is one after Ctrl-Z bytes",
       "\x1a\xEF\xBB\xBFXY Name\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"XY", "Name"}}},
      {"one right after the file's own (an empty file joined in front) too",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "ABC Alpha\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"ABC", "Alpha"}}},
      {"a third byte order mark is text",
       "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF Name\r\n",
       ConversionLoad::kLoaded,
       0,
       {{"\xEF\xBB\xBF", "Name"}}},
  };
  // The case name is attached to every failure, so a failing table row can be found.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded loaded = Load(c.file);
    EXPECT_EQ(c.outcome, loaded.outcome);
    // lineNumber only means something for a stopped load, so it is compared only then.
    if (c.outcome != ConversionLoad::kLoaded) {
      EXPECT_EQ(c.lineNumber, loaded.lineNumber);
    }
    EXPECT_EQ(c.entries, loaded.entries);
  }
}

// The leading comment is not counted, and the abbreviations E0 to E999 each appear four times,
// which the table stores as duplicates.
TEST(ReadConversionLines, StopsAtTheEntryAfterTheLast) {
  std::string file = "/* full table\r\n";
  for (int i = 0; i < 4000; ++i)
    file.append("E").append(std::to_string(i % 1000)).append(" Name\r\n");
  const Loaded full = Load(file);
  EXPECT_EQ(ConversionLoad::kLoaded, full.outcome);
  EXPECT_EQ(4000u, full.entries.size());

  // With every slot taken, a trailing comment still loads, because only an entry needs a slot.
  const Loaded comment = Load(file + "/* a comment is no entry\r\n");
  EXPECT_EQ(ConversionLoad::kLoaded, comment.outcome);

  const Loaded over = Load(file + "/* x\r\nXY One more\r\n");
  EXPECT_EQ(ConversionLoad::kTooManyEntries, over.outcome);
  EXPECT_EQ(4001, over.lineNumber);
  EXPECT_EQ(4000u, over.entries.size());
}

// Each line as an observer sees it: number, entry line, text, and the
// abbreviation of the entry it became or "-" for none.
class SeenLines final : public ConversionLineObserver {
 public:
  // Formats a line as its number, its count of non-comment lines, its text without the byte order
  // mark, and the abbreviation of the entry it became or "-".
  void Seen(const ConversionLineSeen& line) override {
    lines.push_back(std::to_string(line.number) + " " + std::to_string(line.entryLine) + " " +
                    std::string(line.text) + " " +
                    (line.added ? std::string(line.added->Abbreviation()) : "-"));
  }
  std::vector<std::string> lines;
};

TEST(ReadConversionLines, AnObserverSeesEveryLinePastWhatStopsALoad) {
  std::string file = "\xEF\xBB\xBFXY Example\r\n/* remark\r\nABCDE bad\r\n\xEF\xBB\xBFQR Quiet\r\n";
  const TempDir dir;
  const std::string path = (dir.path() / "evfix.txt").string();
  for (int i = 0; i < 3997; ++i) file.append("E").append(std::to_string(i % 1000)).append(" N\r\n");
  file += "LAST One\r\nOVER Two\r\nX2345 bad\r\n";
  WriteBytes(path, file);
  IoStatus status;
  LineReader reader(status);
  reader.Open(path);
  ConversionTable table;
  SeenLines seen;
  const ConversionLoadResult result = ReadConversionLines(reader, table, &seen);
  reader.Close();
  EXPECT_EQ(0, status.TakeIoError());
  // The first stop is the outcome, as without an observer.
  EXPECT_EQ(ConversionLoad::kBadLine, result.outcome);
  EXPECT_EQ(2, result.lineNumber);
  EXPECT_EQ(4000, table.EntryCount());
  ASSERT_EQ(4004u, seen.lines.size());
  EXPECT_EQ("1 1 XY Example XY", seen.lines[0]);
  EXPECT_EQ("2 1 /* remark -", seen.lines[1]);
  EXPECT_EQ("3 2 ABCDE bad -", seen.lines[2]);
  // The byte order mark before QR, at a later line's start, is left out of the text the observer
  // gets.
  EXPECT_EQ("4 3 QR Quiet QR", seen.lines[3]);
  EXPECT_EQ("4002 4001 LAST One LAST", seen.lines[4001]);
  EXPECT_EQ("4003 4002 OVER Two -", seen.lines[4002]);  // the table is full
  // Its first space is at index 5, so it is a bad line, yet the observer still hears of it.
  EXPECT_EQ("4004 4003 X2345 bad -", seen.lines[4003]);
}

// The answer of a plain scan: the first entry in slot order whose
// abbreviation equals the source.
const ConversionEntry* Scan(const ConversionTable& table, std::string_view source) {
  // Reads every slot from 0 up and returns the first byte-for-byte match. It is the reference that
  // the index must agree with.
  for (std::int32_t i = 0; i < table.EntryCount(); ++i) {
    const ConversionEntry& entry = table.Entry(static_cast<std::size_t>(i));
    if (entry.Abbreviation() == source) return &entry;
  }
  return nullptr;
}

TEST(ConversionTable, IndexAnswersAsTheScanInFileOrder) {
  // A small alphabet makes duplicates, empty abbreviations and empty names
  // common, in tables from a few entries up to all 4000 slots.
  std::mt19937 random(20261212);
  // The s suffix keeps the embedded zero byte, so the alphabet has five bytes: A, B, zero, 0xff
  // and a space.
  const std::string alphabet = "AB\x00\xff "s;
  const auto randomText = [&](std::size_t maxLength) {
    std::string text;
    // The length runs from 0 to maxLength inclusive, so empty texts are as likely as any other
    // length.
    const std::size_t length = random() % (maxLength + 1);
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  // Sizes run from an empty table up to one with every slot taken.
  for (const std::size_t size : {0u, 1u, 7u, 300u, 4000u}) {
    SCOPED_TRACE(size);
    ConversionTable table;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < size; ++i) {
      // Names of up to 50 bytes are kept in the row, longer ones elsewhere.
      const std::size_t kind = random() % 3;
      names.push_back(kind == 0   ? ""
                      : kind == 1 ? "Name " + std::to_string(i)
                                  : std::string(40 + random() % 111, 'L') + std::to_string(i));
      ASSERT_TRUE(table.Add(randomText(4), names.back()));
    }
    // The extra Add fails only when all 4000 slots are taken. In smaller tables "Z" is stored, but
    // it cannot match any probe, since Z is not in the alphabet.
    EXPECT_EQ(size == 4000u, !table.Add("Z", "one too many"));
    for (std::size_t i = 0; i < size; ++i) {
      // The names are plain ASCII, so the expected cut is simply the first 150 bytes.
      ASSERT_EQ(std::string_view(names[i]).substr(0, 150), table.Entry(i).FullName());
    }
    for (int probe = 0; probe < 3000; ++probe) {
      // Probes of up to five bytes include sources one byte longer than any abbreviation, which
      // must find nothing.
      const std::string source = randomText(5);
      // Comparing pointers checks that Find returns the very row the scan does, the first in file
      // order, not just a row with an equal abbreviation.
      ASSERT_EQ(Scan(table, source), table.Find(source)) << source;
    }
  }
}

// Duplicates keep their file order in the index. The first row wins even with an empty name, and
// an empty abbreviation is a key like any other.
TEST(ConversionTable, FirstEntryDecidesEvenWhenItsNameIsEmpty) {
  ConversionTable table;
  ASSERT_TRUE(table.Add("QR", ""));
  ASSERT_TRUE(table.Add("QR", "Quiet Review"));
  ASSERT_TRUE(table.Add("", "Nameless"));
  ASSERT_TRUE(table.Add("", "Second"));
  ASSERT_NE(nullptr, table.Find("QR"));
  // Find does not skip ahead to "Quiet Review". It is ConvertedName and LookupSource that then
  // treat this empty name as an unknown source.
  EXPECT_EQ("", table.Find("QR")->FullName());
  EXPECT_EQ("Nameless", table.Find("")->FullName());
  // Matching is byte for byte, so case counts.
  EXPECT_EQ(nullptr, table.Find("qr"));
  EXPECT_EQ(nullptr, table.Find("QRSTU"));
}

}  // namespace
}  // namespace velmora
