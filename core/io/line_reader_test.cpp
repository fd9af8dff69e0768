// line_reader_test.cpp: the byte rules of reading line text files, and runs
// of plain lines copied as line-by-line copies would be.
#include "core/io/line_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/io/line_writer.h"
#include "core/platform/platform.h"
#include "test_support/copy_plain_run.h"
#include "test_support/test_files.h"

namespace velmora {
namespace {

// The status of every reader and writer of these tests.
IoStatus status;

// Buffer sizes that put refills and hand-overs inside short lines, and the
// programs' own.
constexpr std::size_t kBufferSizes[] = {1, 2, 3, 7, kReadBufferSize};

std::vector<std::string> ReadAllLines(const std::string& path,
                                      std::size_t bufferSize = kReadBufferSize,
                                      bool splitJoins = false) {
  LineReader reader(status, bufferSize);
  reader.Open(path);
  if (splitJoins) reader.SplitJoinedFiles();
  EXPECT_EQ(0, status.TakeIoError());
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    lines.push_back(line);
  }
  reader.Close();
  EXPECT_EQ(0, status.TakeIoError());
  return lines;
}

std::string RewriteLines(const std::vector<std::string>& lines, const std::string& path) {
  LineWriter writer(status);
  writer.Create(path);
  for (const std::string& line : lines) writer.WriteLine(line);
  writer.Close();
  EXPECT_EQ(0, status.TakeIoError());
  return ReadBytes(path);
}

TEST(LineReader, SplitsBytesIntoLines) {
  using Lines = std::vector<std::string>;
  const std::string nulTab("a\0\tb\x80\xff", 6);
  const struct {
    std::string in;
    Lines want;
    std::string rewritten;  // the lines written back with WriteLine
  } cases[] = {
      {"", {}, ""},
      {"\r\n", {""}, "\r\n"},
      {"one\r\ntwo\r\n", {"one", "two"}, "one\r\ntwo\r\n"},
      {"a\r\r\n", {"a", ""}, "a\r\n\r\n"},
      {"last", {"last"}, "last\r\n"},
      {"\r\r", {"", ""}, "\r\n\r\n"},
      {nulTab + "\r\n", {nulTab}, nulTab + "\r\n"},
      // CR LF, a lone CR and a lone LF each end a line, mixed in any order.
      {"one\ntwo\n", {"one", "two"}, "one\r\ntwo\r\n"},
      {"a\r\nb\nc\r\n", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
      {"a\rb\nc", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
      {"a\n\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"\n\r", {"", ""}, "\r\n\r\n"},
      {"\n\n", {"", ""}, "\r\n\r\n"},
      {"a\nb\r\r\nc", {"a", "b", "", "c"}, "a\r\nb\r\n\r\nc\r\n"},
      {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {nulTab + "\n" + nulTab, {nulTab, nulTab}, nulTab + "\r\n" + nulTab + "\r\n"},
      // A run of Ctrl-Z bytes with text on each side ends the line (two DOS
      // files joined); every other Ctrl-Z byte is left out.
      {"\x1a", {}, ""},
      {"\x1a"
       "abc\r\n",
       {"abc"},
       "abc\r\n"},
      {"abc\x1a"
       "def\r\n",
       {"abc", "def"},
       "abc\r\ndef\r\n"},
      {"1. e4 1-0\x1a\x1a\x1a[Event \"x\"]",
       {"1. e4 1-0", "[Event \"x\"]"},
       "1. e4 1-0\r\n[Event \"x\"]\r\n"},
      {"abc\x1a", {"abc"}, "abc\r\n"},
      {"abc\x1a\r\n", {"abc"}, "abc\r\n"},
      {"abc\x1a\n", {"abc"}, "abc\r\n"},
      {"x\r\n\x1a", {"x"}, "x\r\n"},
      {"x\r\x1a\ny", {"x", "y"}, "x\r\ny\r\n"},  // still one CR LF
      {"x\r\x1a"
       "y",
       {"x", "y"},
       "x\r\ny\r\n"},
      {"a\r\n\x1a\x1a"
       "b\r\n\x1a",
       {"a", "b"},
       "a\r\nb\r\n"},
      {"a\n\x1a\n", {"a", ""}, "a\r\n\r\n"},
      // A byte order mark at a line's start counts as no byte: Ctrl-Z bytes
      // right after it go; one right before it ends the line by the byte
      // before the run alone.
      {"\xEF\xBB\xBF\x1a"
       "b",
       {"\xEF\xBB\xBF"
        "b"},
       "\xEF\xBB\xBF"
       "b\r\n"},
      {"x\n\xEF\xBB\xBF\x1a\x1a"
       "b",
       {"x",
        "\xEF\xBB\xBF"
        "b"},
       "x\r\n\xEF\xBB\xBF"
       "b\r\n"},
      {"a\x1a\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"},
       "a\r\n\xEF\xBB\xBF"
       "b\r\n"},
      {"a\x1a\xEF\xBB\xBF\x1a"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"},
       "a\r\n\xEF\xBB\xBF"
       "b\r\n"},
      {"\n\x1a\xEF\xBB\xBF"
       "b",
       {"",
        "\xEF\xBB\xBF"
        "b"},
       "\r\n\xEF\xBB\xBF"
       "b\r\n"},
      // Past a line's start the mark is text, and so are its bytes apart.
      {"x\xEF\xBB\xBF\x1a"
       "b",
       {"x\xEF\xBB\xBF", "b"},
       "x\xEF\xBB\xBF\r\nb\r\n"},
      // The file's own mark and the first line's are no bytes; a third is.
      {"\xEF\xBB\xBF\xEF\xBB\xBF\x1a"
       "b",
       {"\xEF\xBB\xBF\xEF\xBB\xBF"
        "b"},
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "b\r\n"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\x1a"
       "b",
       {"\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF", "b"},
       "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\r\nb\r\n"},
      {"a\n\xEF\xBB\xBF\xEF\xBB\xBF\x1a"
       "b",
       {"a", "\xEF\xBB\xBF\xEF\xBB\xBF", "b"},
       "a\r\n\xEF\xBB\xBF\xEF\xBB\xBF\r\nb\r\n"},
      {"\xEF\x1a\xBB\xBF", {"\xEF", "\xBB\xBF"}, "\xEF\r\n\xBB\xBF\r\n"},
      {"\xEF\xBB\x1a\xBF", {"\xEF\xBB", "\xBF"}, "\xEF\xBB\r\n\xBF\r\n"},
      // A byte order mark is only taken off by TakeByteOrderMark.
      {"\xEF\xBB\xBFx\r\n", {"\xEF\xBB\xBFx"}, "\xEF\xBB\xBFx\r\n"},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE(testing::Message() << c.in << " buffer " << bufferSize);
      const std::string in = (dir.path() / "in").string();
      WriteBytes(in, c.in);
      EXPECT_EQ(c.want, ReadAllLines(in, bufferSize));
      EXPECT_EQ(c.rewritten, RewriteLines(c.want, (dir.path() / "out").string()));
    }
  }
}

TEST(LineReader, ByteOrderMarkIsTakenOnlyWhole) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string in;
    bool taken;
    Lines want;
  } cases[] = {
      {"\xEF\xBB\xBF[Event \"x\"]\r\n", true, {"[Event \"x\"]"}},
      {"\xEF\xBB\xBF", true, {}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", true, {"\xEF\xBB\xBF"}},  // only the first
      {"\x1a\x1a\xEF\xBB\xBF\x1a"
       "a",
       true,
       {"a"}},  // Ctrl-Z bytes before and after it go
      {"\xEF\x1a\xBB\xBF"
       "a",
       false,
       {"\xEF",
        "\xBB\xBF"
        "a"}},  // a Ctrl-Z run inside it ends a line
      {"\xEF\xBB", false, {"\xEF\xBB"}},
      {"\xEF\xBBx\r\n", false, {"\xEF\xBBx"}},
      {"\xEF\r\n", false, {"\xEF"}},
      {"x\xEF\xBB\xBF", false, {"x\xEF\xBB\xBF"}},
      {"", false, {}},
  };
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  for (const auto& c : cases) {
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE(testing::Message() << c.in << " buffer " << bufferSize);
      WriteBytes(in, c.in);
      LineReader reader(status, bufferSize);
      reader.Open(in);
      EXPECT_EQ(c.taken, reader.TakeByteOrderMark());
      Lines lines;
      std::string line;
      while (!reader.AtEnd()) {
        reader.ReadLine(line);
        lines.push_back(line);
      }
      EXPECT_EQ(c.want, lines);
      reader.Close();
      EXPECT_EQ(0, status.TakeIoError());
    }
  }
}

TEST(LineReader, LineMarksAreTakenOncePerLine) {
  using Lines = std::vector<std::string>;
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    std::string in;
    Lines want;  // each line after TakeLineMark, "+" in front where it took one
  } cases[] = {
      {"a\r\n" + mark + "b\r\n" + mark + mark + "c", {"a", "+b", "+" + mark + "c"}},
      // The file's own mark is taken by TakeByteOrderMark; a second one right
      // after it is the first line's (an empty file saved with a mark, joined
      // in front), and a third is text.
      {mark + mark + "a\r\n" + mark + "b", {"+a", "+b"}},
      {mark + mark + mark + "a", {"+" + mark + "a"}},
      {mark + mark, {"+"}},
      {mark + "a\r\n" + mark, {"a", "+"}},
  };
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  for (const auto& c : cases) {
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE(testing::Message() << c.in << " buffer " << bufferSize);
      WriteBytes(in, c.in);
      LineReader reader(status, bufferSize);
      reader.Open(in);
      (void)reader.TakeByteOrderMark();
      Lines lines;
      std::string line;
      while (!reader.AtEnd()) {
        reader.ReadLine(line);
        const bool taken = reader.TakeLineMark(line);
        lines.push_back((taken ? "+" : "") + line);
      }
      EXPECT_EQ(c.want, lines);
      reader.Close();
      EXPECT_EQ(0, status.TakeIoError());
    }
  }
}

TEST(LineReader, JoinedFilesSplitAfterTheResult) {
  using Lines = std::vector<std::string>;
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    std::string in;
    Lines want;
  } cases[] = {
      {"1. e4 *[Event \"x\"]\r\n", {"1. e4 *", "[Event \"x\"]"}},
      {"Rh7# 1-0[White \"y\"]", {"Rh7# 1-0", "[White \"y\"]"}},
      {"a 0-1[B", {"a 0-1", "[B"}},
      {"a\t1/2-1/2[E", {"a\t1/2-1/2", "[E"}},
      {"*[A", {"*", "[A"}},                // at the line's start
      {mark + "*[A", {mark + "*", "[A"}},  // after the line's own mark
      {"x\r\n" + mark + "1-0[A", {"x", mark + "1-0", "[A"}},
      {"x\r\n" + mark + "1/2-1/2" + mark + "[A", {"x", mark + "1/2-1/2", mark + "[A"}},
      {"a *" + mark + "[Event", {"a *", mark + "[Event"}},  // the mark goes with the tag
      {"a * *[A *[B", {"a * *", "[A *", "[B"}},             // every place counts
      {"a *[A 1-0[B\r\nc", {"a *", "[A 1-0", "[B", "c"}},
      // Blanks between the result and the tag stay with the result.
      {"a * [Event", {"a * ", "[Event"}},
      {"1. e4 1-0 \t [White \"x\"]\r\n", {"1. e4 1-0 \t ", "[White \"x\"]"}},
      {"* [A", {"* ", "[A"}},
      {"a *  " + mark + "[A", {"a *  ", mark + "[A"}},
      {"a *" + std::string(40, ' ') + "[A", {"a *" + std::string(40, ' '), "[A"}},
      // Nothing else splits.
      {"a *, [Event", {"a *, [Event"}},
      {"a 1-0 x [Event", {"a 1-0 x [Event"}},
      {"a 21-0[Event", {"a 21-0[Event"}},
      {"a *[event", {"a *[event"}},
      {"a 1-0[%clk 0:01]", {"a 1-0[%clk 0:01]"}},
      {"a 1-0[", {"a 1-0["}},
      {"a 1-0[\r\nB", {"a 1-0[", "B"}},
      {"a 2-0[A", {"a 2-0[A"}},
      {"a x*[A", {"a x*[A"}},
      {"a *" + mark + mark + "[A", {"a *" + mark + mark + "[A"}},
      {"a *" + mark + " [A", {"a *" + mark + " [A"}},
      {"a *" + mark, {"a *" + mark}},
      {"a 1-\x1a"
       "0[A",
       {"a 1-", "0[A"}},  // a Ctrl-Z run ends the line first
      {"a *\x1a[A", {"a *", "[A"}},
  };
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  for (const auto& c : cases) {
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE(testing::Message() << c.in << " buffer " << bufferSize);
      WriteBytes(in, c.in);
      EXPECT_EQ(c.want, ReadAllLines(in, bufferSize, true));
      // evfix.txt is read without the split.
      if (c.want.size() > 1 && c.in.find_first_of("\r\n\x1a") == std::string::npos) {
        EXPECT_EQ(Lines{c.in}, ReadAllLines(in, bufferSize));
      }
    }
  }
}

// What a watching mode (the check) learns: the Ctrl-Z runs taken out, where
// the bytes the reader gives place them.
class CtrlZPlaces final : public ReadObserver {
 public:
  void BufferMoved(std::size_t count) override { bufferAt += count; }
  void CtrlZRunTakenOut(std::size_t offset, bool endsLine) override {
    const std::pair<std::uint64_t, bool> run{bufferAt + offset, endsLine};
    if (runs.empty() || runs.back() != run) runs.push_back(run);
  }
  std::vector<std::pair<std::uint64_t, bool>> runs;

 private:
  std::uint64_t bufferAt = 0;
};

TEST(LineReader, TellsHowEachLineEndedAndWhereCtrlZRunsWent) {
  using Ends = std::vector<std::pair<std::string, LineEnd>>;
  using Runs = std::vector<std::pair<std::uint64_t, bool>>;
  const struct {
    std::string in;
    Ends want;
    Runs runs;  // at, counted in the bytes given, and whether it ended a line
  } cases[] = {
      {"a\r\nb\rc\nd",
       {{"a", LineEnd::kCrLf}, {"b", LineEnd::kCr}, {"c", LineEnd::kLf}, {"d", LineEnd::kNone}},
       {}},
      {"a\r", {{"a", LineEnd::kCr}}, {}},
      // Between two bytes of text a run ends the line as an LF.
      {"ab\x1a\x1a"
       "c\r\n",
       {{"ab", LineEnd::kLf}, {"c", LineEnd::kCrLf}},
       {{2, true}}},
      // After a line end, at the file's start or its end, a run is left out.
      {"a\r\x1a\nb", {{"a", LineEnd::kCrLf}, {"b", LineEnd::kNone}}, {{2, false}}},
      {"\x1a\x1a"
       "ab\n",
       {{"ab", LineEnd::kLf}},
       {{0, false}}},
      {"ab\x1a", {{"ab", LineEnd::kNone}}, {}},
      {"ab\n\x1a", {{"ab", LineEnd::kLf}}, {{3, false}}},
      // A tag joined to a result begins the next line, with no end between.
      {"x\r\n1-0[Event \"y\"]\r\n",
       {{"x", LineEnd::kCrLf}, {"1-0", LineEnd::kJoined}, {"[Event \"y\"]", LineEnd::kCrLf}},
       {}},
  };
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  for (const auto& c : cases) {
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE(testing::Message() << c.in << " buffer " << bufferSize);
      WriteBytes(in, c.in);
      CtrlZPlaces places;
      LineReader reader(status, bufferSize);
      reader.Watch(places);
      reader.Open(in);
      reader.SplitJoinedFiles();
      Ends got;
      std::string line;
      while (!reader.AtEnd()) {
        const LineEnd end = reader.ReadLine(line);
        got.emplace_back(line, end);
      }
      reader.Close();
      EXPECT_EQ(0, status.TakeIoError());
      EXPECT_EQ(c.want, got);
      EXPECT_EQ(c.runs, places.runs);
    }
  }
}

TEST(LineReader, Utf16IsToldWithoutConsumingAByte) {
  const struct {
    std::string in;
    bool utf16;
  } cases[] = {
      {std::string("\xFF\xFE[\0E\0", 6), true},
      {std::string("\xFE\xFF\0[\0E", 6), true},
      {"\xFF\xFE", true},
      {"\xFF", false},
      {"\xFE", false},
      {"\xFF\xFF", false},
      {"\xEF\xBB\xBF", false},
      {"", false},
      {"a\xFF\xFE", false},
      // Without a mark: the first eight bytes, or a shorter file's whole
      // pairs (two at least), in the order of either byte order.
      {std::string("[\0E\0v\0e\0n\0", 10), true},
      {std::string("\0[\0E\0v\0e", 8), true},
      {std::string("\x1a\x1a[\0E\0v\0e\0", 10), true},  // Ctrl-Z at the start left out
      {std::string("[\0E\0", 4), true},
      {std::string("[\0E\0v", 5), true},
      {std::string("[\0", 2), false},
      {std::string("[\0E\0v\0ee", 8), false},
      {std::string("[\0E\0\0v\0e", 8), false},
      {std::string("\0\0\0\0", 4), false},
      {std::string("[\0\0E", 4), false},
      {std::string("[\0E\0v\0e", 7), true},  // three whole pairs, the last byte alone
      {"[Event \"\0\0\"]", false},
  };
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  for (const auto& c : cases) {
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(c.in) << " buffer " << bufferSize);
      WriteBytes(in, c.in);
      LineReader reader(status, bufferSize);
      reader.Open(in);
      EXPECT_EQ(c.utf16, reader.BeginsAsUtf16());
      std::string all, line;
      while (!reader.AtEnd()) {
        reader.ReadLine(line);
        all += line;
      }
      // Every byte is still there to be read, Ctrl-Z bytes at the start
      // left out as ever.
      std::string_view kept = c.in;
      while (!kept.empty() && kept.front() == '\x1a') kept.remove_prefix(1);
      EXPECT_EQ(kept, all);
      reader.Close();
      EXPECT_EQ(0, status.TakeIoError());
    }
  }
}

TEST(LineReader, CrLfFileIsReproducedByteForByte) {
  const TempDir dir;
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes += "[Event \"line " + std::to_string(i) + "\"]\r\n";
  const std::string in = (dir.path() / "in").string();
  WriteBytes(in, bytes);
  EXPECT_EQ(bytes, RewriteLines(ReadAllLines(in), (dir.path() / "out").string()));
}

TEST(LineReader, LineLongerThanTheBufferIsOneLine) {
  const TempDir dir;
  constexpr std::size_t kSize = 64;
  const std::string longLine(3 * kSize + 17, 'x');
  const std::string in = (dir.path() / "in").string();
  // The CR of the long line and its LF fall on a buffer boundary.
  const std::string boundary(kSize - 1, 'y');
  const std::vector<std::string> want = {longLine, boundary, "z"};
  for (const std::string end : {"\r\n", "\n"}) {
    WriteBytes(in, longLine + end + boundary + end + "z");
    EXPECT_EQ(want, ReadAllLines(in, kSize));
  }
}

// Copies `path` the way the driver does: runs of plain lines in one piece,
// other lines one by one. Gives the bytes written and how many runs went over.
std::string CopyWithRuns(const std::string& path, std::string_view prefix, std::size_t readSize,
                         std::size_t writeSize, int& runs) {
  LineReader reader(status, readSize);
  reader.Open(path);
  reader.SplitJoinedFiles();
  EXPECT_EQ(0, status.TakeIoError());
  const std::string out = path + ".out";
  LineWriter writer(status, writeSize);
  writer.Create(out);
  runs = 0;
  std::string line;
  while (!reader.AtEnd()) {
    if (CopyPlainRun(reader, writer, prefix)) {
      ++runs;
      continue;
    }
    reader.ReadLine(line);
    writer.WriteLine(line);
  }
  reader.Close();
  writer.Close();
  EXPECT_EQ(0, status.TakeIoError());
  return ReadBytes(out);
}

struct PlainRunCase {
  std::string name, bytes;
  std::optional<bool> hasRuns;
};

// Files that meet every stop of a plain run: studies in CR LF and LF, line
// ends of every kind at buffer ends, Ctrl-Z, marks, joined files and a
// random soup of all of them.
std::vector<PlainRunCase> PlainRunCases() {
  std::string studies;
  for (int i = 0; i < 400; ++i) {
    studies += "[Event \"XY#" + std::to_string(i) + "\"]\r\n[Site \"?\"]\r\n\r\n1.e4 *\r\n";
  }
  std::string lfStudies;
  for (const char c : studies) {
    if (c != '\r') lfStudies += c;
  }
  std::string soup;
  std::mt19937 random(3);
  const std::string pieces[] = {"\r\n",
                                "\r",
                                "\n",
                                "[Event ",
                                "[Ev",
                                "[",
                                "x",
                                "\r\n[Event \"",
                                "\r\n[Even",
                                "\n[Event \"",
                                "\x1a",
                                "\xEF\xBB\xBF",
                                "\r\n\xEF\xBB\xBF[Event ",
                                " 1-0",
                                "*",
                                "1/2-1/2",
                                "\xEF\xBB\xBF[W"};
  while (soup.size() < 3000) soup += pieces[random() % std::size(pieces)];
  return {
      {"studies", studies, true},
      {"LF studies", lfStudies, true},
      {"CR LF line at a buffer end", std::string(63, 'y') + "\r\nz\r\n", true},
      // Each refill starts with plain copies, and the first lone LF of a
      // buffer goes alone: whether runs are left depends on the buffer.
      {"LF line at a buffer end", std::string(63, 'y') + "\nz\n", std::nullopt},
      {"bare CR ends", "a\rb\rc\r\nd\r", false},
      {"a bare CR after a run", "x\r\ny\r\na\rb\r\nc\r\n", true},
      {"a bare CR in an LF file", "x\ny\na\rb\r\nc\n", true},
      {"a lone LF in a CR LF file", "x\r\ny\nz\r\n[Event\n[Event \r\nw\r\n", true},
      {"an LF game pasted into CR LF ones",
       studies.substr(0, 300) + lfStudies.substr(0, 200) + studies.substr(300, 400), true},
      {"CR LF games after LF ones", lfStudies.substr(0, 500) + studies, true},
      {"Ctrl-Z between CR and LF", "a\r\x1a\nb\r\n[Event x\r\x1a\n\x1a", true},
      {"prefix lines only", "[Event 1\r\n[Event 2\r\n[Event", false},
      {"prefix lines only, LF", "[Event 1\n[Event 2\n[Event", false},
      {"short line like a prefix", "[Ev\r\n[Event\r\nx", true},
      {"Ctrl-Z in mid-file",
       "a\r\nb\r\n\x1a"
       "c\r\n[Ev\x1a"
       "ent x\r\nd\r\n",
       true},
      {"Ctrl-Z in an LF file",
       "a\nb\n\x1a"
       "c\n",
       true},
      {"Ctrl-Z runs that end lines",
       "a\x1a"
       "b\r\nc\x1a\x1a\r\nd\x1a\n[Event x\x1a"
       "e\r\n",
       true},
      {"marked lines",
       "a\r\n\xEF\xBB\xBF[Event x\r\nb\r\n\xEF\xBB\xBF"
       "c\r\nd\xEF\r\n",
       true},
      {"files joined after results",
       studies.substr(0, 120) +
           "1-0[Event \"j\"]\r\nx 0-1[Site \"?\"]\r\n1. e4 *\xEF\xBB\xBF[Event "
           "\"k\"]\r\n21-0[Event x\r\n* [Event\r\n*[event\r\n1-0[%clk\r\n1/2-1/2[B" +
           studies.substr(120, 300),
       true},
      {"tag lines one after another",
       "x\r\n[Event 1\r\n[Event 2\r\n[Event 34\r\n[Event 5\n[Event 6\ny\r\n[Event 7\r\n", true},
      {"random soup", soup, true},
      {"random soup, LF first", "\n" + soup, true},
  };
}

TEST(LineReader, PlainRunsGiveTheBytesOfLineByLineCopies) {
  const std::vector<PlainRunCase> cases = PlainRunCases();
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  for (const auto& c : cases) {
    // Reader and writer sizes on both sides of each other, and the programs'.
    const std::pair<std::size_t, std::size_t> sizes[] = {
        {64, 64}, {64, 17}, {17, 64}, {5, 4}, {kReadBufferSize, kWriteBufferSize}};
    for (const auto& [readSize, writeSize] : sizes) {
      SCOPED_TRACE(testing::Message() << c.name << " read " << readSize << " write " << writeSize);
      WriteBytes(in, c.bytes);
      const std::string lineByLine =
          RewriteLines(ReadAllLines(in, readSize, true), (dir.path() / "lines").string());
      int runs = 0;
      EXPECT_EQ(lineByLine, CopyWithRuns(in, "[Event ", readSize, writeSize, runs));
      if (writeSize >= 16 && c.hasRuns) {
        EXPECT_EQ(*c.hasRuns, runs > 0);
      }
    }
  }
}

// Keeps the tag lines of even length, and notes every line it is told of
// (and the copy below, the tag lines it meets otherwise).
class EvenLines final : public TagLineJudge {
 public:
  bool Keeps(std::string_view line) override {
    told.emplace_back(line);
    if (line.size() % 2 != 0) return false;
    kept.push_back(line);
    return true;
  }
  std::vector<std::string> told;
  std::vector<std::string_view> kept;  // since the last look, as they stand in the buffer
};

// Copies `path` as the run's loop does: runs that take the tag lines the
// judge keeps, each other tag line after its run from the buffer, and the
// lines no run takes one by one. Checks that each tag line a run took
// ends, written out, before `keepRoom` bytes of the run.
std::string CopyWithTagLines(const std::string& path, std::size_t readSize, std::size_t writeSize,
                             std::size_t keepRoom, EvenLines& judge) {
  constexpr std::string_view kPrefix = "[Event ";
  LineReader reader(status, readSize);
  reader.Open(path);
  reader.SplitJoinedFiles();
  EXPECT_EQ(0, status.TakeIoError());
  const std::string out = path + ".out";
  LineWriter writer(status, writeSize);
  writer.Create(out);
  std::string line;
  while (!reader.AtEnd()) {
    judge.kept.clear();
    const std::size_t toldBefore = judge.told.size();
    const PlainRun run = reader.ReadPlainRun(kPrefix, writeSize, true, &judge, keepRoom);
    for (const std::string_view kept : judge.kept) {
      // Within the run, and with its LF at least, before keepRoom.
      const auto at = static_cast<std::size_t>(kept.data() - run.bytes.data());
      EXPECT_LE(at + kept.size() + 1, run.bytes.size());
      EXPECT_LT((run.hasLoneLf ? 2 : 1) * (at + kept.size() + 1), keepRoom);
    }
    WritePlainRun(writer, run);
    if (!run.tagLine.empty()) {
      EXPECT_TRUE(run.tagLine.starts_with(kPrefix));
      if (!run.tagLineJudged) judge.told.emplace_back(run.tagLine);
      // A tag line the judge was told of last and did not keep, or one
      // that it was not told of.
      if (run.tagLineJudged) {
        EXPECT_LT(toldBefore, judge.told.size());
        EXPECT_EQ(judge.told.back(), run.tagLine);
      }
      const std::string_view whole = reader.TakeTagLine();
      EXPECT_TRUE(whole.starts_with(run.tagLine));
      writer.WriteLine(run.tagLine);
      continue;
    }
    if (!run.bytes.empty()) continue;
    reader.ReadLine(line);
    if (line.starts_with(kPrefix)) judge.told.push_back(line);
    writer.WriteLine(line);
  }
  reader.Close();
  writer.Close();
  EXPECT_EQ(0, status.TakeIoError());
  return ReadBytes(out);
}

TEST(LineReader, PlainRunsWithTagLinesGiveTheBytesOfLineByLineCopies) {
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  for (const PlainRunCase& c : PlainRunCases()) {
    const std::pair<std::size_t, std::size_t> sizes[] = {
        {64, 64}, {64, 17}, {17, 64}, {5, 4}, {kReadBufferSize, kWriteBufferSize}};
    for (const auto& [readSize, writeSize] : sizes) {
      for (const std::size_t keepRoom : {std::size_t{0}, std::size_t{40}, writeSize}) {
        SCOPED_TRACE(testing::Message() << c.name << " read " << readSize << " write " << writeSize
                                        << " keep room " << keepRoom);
        WriteBytes(in, c.bytes);
        const std::vector<std::string> lines = ReadAllLines(in, readSize, true);
        const std::string lineByLine = RewriteLines(lines, (dir.path() / "lines").string());
        EvenLines judge;
        EXPECT_EQ(lineByLine, CopyWithTagLines(in, readSize, writeSize, keepRoom, judge));
        // Every line that begins with the prefix, as ReadLine gives it, in
        // file order and once: told to the judge, given after a run, or
        // read on its own.
        std::vector<std::string> tagLines;
        for (const std::string& line : lines) {
          if (line.starts_with("[Event ")) tagLines.push_back(line);
        }
        EXPECT_EQ(tagLines, judge.told);
      }
    }
  }
}

TEST(LineReader, PlainRunsHoldWholeLinesWithoutThePrefix) {
  const TempDir dir;
  const std::string in = (dir.path() / "in").string();
  struct Run {
    std::string bytes;
    bool hasLoneLf;
  };
  const struct {
    std::string bytes;
    std::size_t room;
    Run first;   // the first run after the line "head"
    Run second;  // the next one, after one more line read alone
  } cases[] = {
      // Runs are plain copies until a lone LF ends a line; that line goes
      // alone, and from it on runs take such lines and go out with CRs
      // added, in at most half the room.
      {"head\r\na\r\nb\r\n[Event x\r\n", 100, {"a\r\nb\r\n", false}, {"", false}},
      {"head\r\na\r\nb\nc\r\n", 100, {"a\r\n", false}, {"c\r\n", true}},
      {"head\na\nb\r\n[Event x\n", 100, {"", false}, {"b\r\n", true}},
      {"head\r\na\nbb\nc\nd\r\n", 8, {"", false}, {"bb\n", true}},
      {"head\r\nlonger\r\n", 5, {"", false}, {"", false}},  // longer than the room: alone
      {"head\r\na\n[Event x\r\n", 100, {"", false}, {"", false}},
      {"head\r\na\rb\r\n", 100, {"", false}, {"", false}},  // a bare CR goes alone
      // A line that begins with a byte order mark goes alone, so that it is
      // judged after the mark.
      {"head\r\na\r\n\xEF\xBB\xBF[Event x\r\nb\r\n", 100, {"a\r\n", false}, {"b\r\n", false}},
      {"head\r\n\xEF\xBB\xBF"
       "b\r\nc\r\n",
       100,
       {"", false},
       {"c\r\n", false}},
      {"head\r\na\xEF\xBB\xBF\r\nc\r\n[Event x\r\n",
       100,
       {"a\xEF\xBB\xBF\r\nc\r\n", false},
       {"", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes(in, c.bytes);
    LineReader reader(status);
    reader.Open(in);
    std::string line;
    reader.ReadLine(line);
    EXPECT_EQ("head", line);
    const PlainRun first = reader.ReadPlainRun("[Event ", c.room);
    EXPECT_EQ(c.first.bytes, first.bytes);
    EXPECT_EQ(c.first.hasLoneLf, first.hasLoneLf);
    reader.ReadLine(line);  // the line that ended the run
    const PlainRun second = reader.ReadPlainRun("[Event ", c.room);
    EXPECT_EQ(c.second.bytes, second.bytes);
    EXPECT_EQ(c.second.hasLoneLf, second.hasLoneLf);
    reader.Close();
  }
}

TEST(LineReader, OpenFailsOnMissingFileAndDirectory) {
  const TempDir dir;
  const struct {
    std::string path;
    platform::IoErrorKind kind;
    int code;
  } cases[] = {
      {(dir.path() / "missing.pgn").string(), platform::IoErrorKind::kFileNotFound, ENOENT},
      {(dir.path() / "no" / "such.pgn").string(), platform::IoErrorKind::kInvalidFilename, ENOTDIR},
      {dir.path().string(), platform::IoErrorKind::kOther, EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    LineReader reader(status);
    reader.Open(c.path);
    const int code = status.TakeIoError();
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.kind, platform::KindOfIoError(code));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.AtEnd());
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.pgn"));
}

}  // namespace
}  // namespace velmora
