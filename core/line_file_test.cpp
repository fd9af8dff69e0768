// line_file_test.cpp: the byte rules of reading and writing line text files.
#include "line_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "run_rewrite.h"
#include "test_files.h"

namespace {

// Reads a file to its end as a caller would, asking AtEnd before each ReadLine, so a Ctrl-Z or the
// physical end stops the loop without adding an empty line; opening and closing must both leave no
// pending I/O error.
std::vector<std::string> ReadAllLines(const std::string& path) {
  LineReader reader;
  reader.Open(path);
  EXPECT_EQ(0, TakeIoError());
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    lines.push_back(line);
  }
  reader.Close();
  EXPECT_EQ(0, TakeIoError());
  return lines;
}

// Writes each line back with WriteLine, so every line gains CR LF, and returns the file's bytes;
// comparing them with the input shows which line ends survive a read and rewrite.
std::string RewriteLines(const std::vector<std::string>& lines, const std::string& path) {
  LineWriter writer;
  writer.Create(path);
  for (const std::string& line : lines) writer.WriteLine(line);
  writer.Close();
  EXPECT_EQ(0, TakeIoError());
  return ReadBytes(path);
}

// Each case gives the lines read and the bytes written back. For example, "a\r\r\n" gives "a"
// ended by the first CR, whose next byte is a CR and so is not consumed. Then comes "", ended by
// the second CR, whose LF is taken with it. That is written back as "a\r\n\r\n".
TEST(LineReader, SplitsBytesIntoLines) {
  using Lines = std::vector<std::string>;
  // NUL, tab and bytes above 127 pass through unchanged; only CR, LF and Ctrl-Z bytes are treated
  // specially.
  const std::string nulTab("a\0\tb\x80\xff", 6);
  const struct {
    std::string in;
    Lines want;
    std::string rewritten;  // the lines written back with WriteLine
  } cases[] = {
      {"", {}, ""},
      {"\x1a" "abc\r\n", {}, ""},
      {"\r\n", {""}, "\r\n"},
      {"one\r\ntwo\r\n", {"one", "two"}, "one\r\ntwo\r\n"},
      {"one\ntwo\n", {"one\ntwo\n"}, "one\ntwo\n\r\n"},
      {"one\rtwo\r", {"one", "two"}, "one\r\ntwo\r\n"},
      {"a\r\r\n", {"a", ""}, "a\r\n\r\n"},
      {"abc\x1a" "def\r\n", {"abc"}, "abc\r\n"},
      {"x\r\n\x1a\r\n", {"x"}, "x\r\n"},
      {"last", {"last"}, "last\r\n"},
      {"a\n\r\nb", {"a\n", "b"}, "a\n\r\nb\r\n"},
      {"\r\r", {"", ""}, "\r\n\r\n"},
      {"\n\r", {"\n"}, "\n\r\n"},
      {nulTab + "\r\n", {nulTab}, nulTab + "\r\n"},
  };
  // Every case reuses the same two file names, and WriteBytes overwrites the input each time.
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string in = (dir.path() / "in").string();
    WriteBytes(in, c.in);
    EXPECT_EQ(c.want, ReadAllLines(in));
    EXPECT_EQ(c.rewritten, RewriteLines(c.want, (dir.path() / "out").string()));
  }
}

// Some 50000 lines of about twenty bytes are several read buffers long, so lines cross refills and
// must still come back byte for byte.
TEST(LineReader, CrLfFileIsReproducedByteForByte) {
  const TempDir dir;
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes += "[Event \"line " + std::to_string(i) + "\"]\r\n";
  const std::string in = (dir.path() / "in").string();
  WriteBytes(in, bytes);
  EXPECT_EQ(bytes, RewriteLines(ReadAllLines(in), (dir.path() / "out").string()));
}

// The first line is longer than three whole buffers, so ReadLine keeps appending pieces over
// several refills before it meets its CR. The last line, "z", has no line end and still counts as
// a line.
TEST(LineReader, LineLongerThanTheBufferIsOneLine) {
  const TempDir dir;
  const std::string longLine(3 * kReadBufferSize + 17, 'x');
  const std::string in = (dir.path() / "in").string();
  // The CR of the long line and its LF fall on a buffer boundary.
  const std::string boundary(kReadBufferSize - 1, 'y');
  WriteBytes(in, longLine + "\r\n" + boundary + "\r\nz");
  const std::vector<std::string> want = {longLine, boundary, "z"};
  EXPECT_EQ(want, ReadAllLines(in));
}

// Copies `path` the way the driver does: runs of plain lines in one piece,
// other lines one by one. Gives the bytes written and checks every run.
std::string CopyWithRuns(const std::string& path, std::string_view prefix,
                         std::size_t& runBytes) {
  // Each run must end in CR LF, and every CR in it must have its LF right after. runBytes counts
  // what went out in runs, so a case can tell whether any run was taken at all.
  LineReader reader;
  reader.Open(path);
  EXPECT_EQ(0, TakeIoError());
  const std::string out = path + ".out";
  LineWriter writer;
  writer.Create(out);
  runBytes = 0;
  std::string line;
  while (!reader.AtEnd()) {
    const std::string_view run = reader.ReadPlainRun(prefix);
    // An empty run means the next line must go through ReadLine and WriteLine instead.
    if (run.empty()) {
      reader.ReadLine(line);
      writer.WriteLine(line);
      continue;
    }
    runBytes += run.size();
    // Whole lines, each ending in CR LF, none beginning with the prefix.
    EXPECT_EQ("\r\n", run.substr(run.size() - 2));
    // Walks the run line by line: at each CR, the text since the previous line end must not start
    // with the prefix.
    for (std::size_t at = 0; at < run.size();) {
      const std::size_t end = run.find('\r', at);
      EXPECT_EQ('\n', run[end + 1]);
      EXPECT_FALSE(run.substr(at, end - at).starts_with(prefix));
      at = end + 2;
    }
    writer.Write(run);
  }
  reader.Close();
  writer.Close();
  EXPECT_EQ(0, TakeIoError());
  return ReadBytes(out);
}

// With the prefix "[Event ", lines such as "[Site" begin with its first byte but not its second,
// so they stay inside runs. Each "[Event" line stops one.
TEST(LineReader, PlainRunsGiveTheBytesOfLineByLineCopies) {
  std::string studies;
  for (int i = 0; i < 40000; ++i) {
    studies += "[Event \"XY#" + std::to_string(i) + "\"]\r\n[Site \"?\"]\r\n\r\n1.e4 *\r\n";
  }
  std::string soup;
  // The fixed seed gives the same soup on every run. Its pieces mix bare CRs, LFs, Ctrl-Z bytes
  // and cut-off prefixes, so run stops land in many kinds of places over three buffers of bytes.
  std::mt19937 random(3);
  const std::string pieces[] = {"\r\n", "\r", "\n", "[Event ", "[Ev", "[", "x", "\r\n[Event \"",
                                "\r\n[Even", "\x1a"};
  while (soup.size() < 3 * kReadBufferSize) soup += pieces[random() % std::size(pieces)];
  const struct {
    std::string name, bytes;
    bool hasRuns;
  } cases[] = {
      {"studies", studies, true},
      {"CR LF line at a buffer end", std::string(kReadBufferSize - 1, 'y') + "\r\nz\r\n", true},
      {"bare CR ends", "a\rb\rc\r\nd\r", false},
      {"a bare CR after a run", "x\r\ny\r\na\rb\r\nc\r\n", true},
      {"prefix lines only", "[Event 1\r\n[Event 2\r\n[Event", false},
      {"short line like a prefix", "[Ev\r\n[Event\r\nx", true},
      {"Ctrl-Z after a run", "a\r\nb\r\n\x1a" "c\r\n", true},
      {"random soup", soup, true},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = (dir.path() / "in").string();
    WriteBytes(in, c.bytes);
    // The line-by-line copy is the reference: copying with runs must give the same bytes. hasRuns
    // says whether any run must have been taken.
    const std::string lineByLine = RewriteLines(ReadAllLines(in), (dir.path() / "lines").string());
    std::size_t runBytes = 0;
    EXPECT_EQ(lineByLine, CopyWithRuns(in, "[Event ", runBytes));
    EXPECT_EQ(c.hasRuns, runBytes > 0);
  }
}

// The Ctrl-Z after "abc" is never consumed. AtEnd then stays true, and a further ReadLine gives an
// empty line, although "def" follows in the file.
TEST(LineReader, CtrlZStaysUnreadAndEndsForGood) {
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  WriteBytes(in, "abc\x1a" "def\r\n");
  LineReader reader;
  reader.Open(in);
  ASSERT_FALSE(reader.AtEnd());
  std::string line;
  reader.ReadLine(line);
  EXPECT_EQ("abc", line);
  EXPECT_TRUE(reader.AtEnd());
  reader.ReadLine(line);
  EXPECT_EQ("", line);
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();
  EXPECT_EQ(0, TakeIoError());
}

// A failed Open records the error and leaves the reader closed. AtEnd is then true, because Refill
// finds no open file and marks the reader ended.
TEST(LineReader, OpenFailsOnMissingFileAndDirectory) {
  const TempDir dir;
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {(dir.path() / "missing.pgn").string(), "File not found"},
      {(dir.path() / "no" / "such.pgn").string(), "Invalid filename"},
      {dir.path().string(), "I/O error 21"},  // a directory: EISDIR
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    LineReader reader;
    reader.Open(c.path);
    const int code = TakeIoError();
    EXPECT_EQ(c.message, IoErrorMessage(code));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.AtEnd());
  }
  // Opening a missing file for reading must not create it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.pgn"));
}

// While a reader holds the file, Create fails and the old text stays. After the reader closes,
// Create empties the file.
TEST(LineWriter, CreateEmptiesButRefusesAFileBeingRead) {
  const TempDir dir;
  const std::string path = (dir.path() / "new.pgn").string();
  WriteBytes(path, "old text\r\n");

  LineReader reader;
  reader.Open(path);
  ASSERT_EQ(0, TakeIoError());
  LineWriter refused;
  refused.Create(path);
  EXPECT_NE(0, TakeIoError());
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_EQ("old text\r\n", ReadBytes(path));
  reader.Close();

  LineWriter writer;
  writer.Create(path);
  ASSERT_EQ(0, TakeIoError());
  EXPECT_EQ("", ReadBytes(path));
  writer.Close();
}

TEST(LineWriter, CreateRefusesReadOnlyFileAndMissingDirectory) {
  const TempDir dir;
  const std::string readOnly = (dir.path() / "ro.pgn").string();
  WriteBytes(readOnly, "keep\r\n");
  // Owner and group may only read, so Create must fail and leave the text. The second Create aims
  // into a missing directory and must leave the writer closed.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read);
  LineWriter writer;
  writer.Create(readOnly);
  EXPECT_NE(0, TakeIoError());
  EXPECT_EQ("keep\r\n", ReadBytes(readOnly));

  writer.Create((dir.path() / "no" / "new.pgn").string());
  EXPECT_NE(0, TakeIoError());
  EXPECT_FALSE(writer.IsOpen());
}

// WriteInteger builds its digits on the negative side. For -5, rest stays -5, and '0' - (-5 % 10)
// gives '5'; the '-' then goes in front. This way INT64_MIN never has to be negated.
TEST(LineWriter, WriteIntegerIsPlainDecimal) {
  const struct {
    std::int64_t value;
    std::string want;
  } cases[] = {
      {0, "0"}, {1000, "1000"}, {-5, "-5"}, {2147483647, "2147483647"},
      {-2147483648LL, "-2147483648"}, {INT64_MIN, "-9223372036854775808"},
  };
  const TempDir dir;
  const std::string path = (dir.path() / "out").string();
  for (const auto& c : cases) {
    LineWriter writer;
    writer.Create(path);
    writer.WriteInteger(c.value);
    writer.Close();
    EXPECT_EQ(c.want, ReadBytes(path));
  }
}

// Bind turns on flushEachLine for this character device, so WriteLine hands the line over at once
// and the failure is pending right after. Flush empties the buffer before writing, so Close finds
// nothing to hand over and records no error.
TEST(LineWriter, FullDiskShowsAtHandOverAndClose) {
  LineWriter writer;
  writer.Create("/dev/full");
  ASSERT_EQ(0, TakeIoError());
  EXPECT_TRUE(writer.FlushesEachLine());  // a character device
  writer.WriteLine("x");
  EXPECT_EQ(28, TakeIoError());
  writer.Close();
  EXPECT_EQ(0, TakeIoError());  // nothing left to hand over
}

// RecordIoError replaces the earlier code. A successful Create and Close record nothing, so the
// code stays until TakeIoError clears it.
TEST(PendingIoError, TakeClearsAndSuccessKeepsIt) {
  RecordIoError(5);
  RecordIoError(28);  // the later failure replaces the earlier
  EXPECT_EQ(28, PendingIoError());
  const TempDir dir;
  LineWriter writer;
  writer.Create((dir.path() / "ok").string());
  writer.Close();
  EXPECT_EQ(28, TakeIoError());
  EXPECT_EQ(0, TakeIoError());
}

}  // namespace
