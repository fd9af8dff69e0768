// line_file_fuzz.cpp: LineReader and LineWriter on arbitrary bytes. The lines
// read must be the lines of the rules (Ctrl-Z runs between two bytes other
// than CR and LF end a line, other Ctrl-Z bytes are left out, a byte order
// mark at a line's start counts as no byte there, and, in a database, a
// game's result that a tag follows at once ends its line); written back they
// must read as the same lines again; a file with no bare CR and no such
// result that ends in a line end must come back as its text, every lone LF
// made CR LF. Runs of plain lines, taken from the reader or copied as the
// driver copies them, must give the same lines, and every run search and
// CR-adding copy must follow the rule byte by byte. Whether the file begins
// with a UTF-16 byte order mark must be told as the rule says, reading
// nothing away.
//
// The first byte is the mode: its low four bits choose a read buffer of 1 to
// 29 bytes (0: the programs' own sizes), so that CR, LF and Ctrl-Z meet a
// refill; the next three a write buffer of 1 to 301 bytes; the top bit reads
// the file as the driver reads a database: the byte order mark taken right
// after opening, and lines cut where files were joined without a line end.
// Without it, the file is read with neither, as a file is read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/io/io_status.h"
#include "core/io/line_reader.h"
#include "core/io/line_scan.h"
#include "core/io/line_writer.h"
#include "fuzz_support.h"
#include "test_support/copy_plain_run.h"
#include "test_support/test_files.h"

namespace velmora {
namespace {

// The status of every reader and writer here.
IoStatus status;

// Opens `path` and asks whether it begins with a UTF-16 mark, as the driver
// does; as a database (`database`), has joined files split and takes the
// byte order mark, telling in `hadMark` whether there was one.
void OpenReader(LineReader& reader, const std::string& path, bool database, bool& hadMark) {
  reader.Open(path);
  FUZZ_CHECK(status.TakeIoError() == 0);
  FUZZ_CHECK(reader.BeginsAsUtf16() == ReferenceBeginsAsUtf16(ReadBytes(path)));
  FUZZ_CHECK(status.TakeIoError() == 0);
  if (database) reader.SplitJoinedFiles();
  hadMark = database && reader.TakeByteOrderMark();
  FUZZ_CHECK(status.TakeIoError() == 0);
}

std::vector<std::string> ReadAllLines(const std::string& path, std::size_t readSize, bool database,
                                      bool& hadMark) {
  LineReader reader(status, readSize);
  OpenReader(reader, path, database, hadMark);
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    lines.push_back(line);
  }
  // AtEnd stays true, and a further ReadLine gives nothing.
  FUZZ_CHECK(reader.AtEnd());
  reader.ReadLine(line);
  FUZZ_CHECK(line.empty());
  reader.Close();
  FUZZ_CHECK(status.TakeIoError() == 0);
  return lines;
}

void WriteAllLines(const std::string& path, const std::vector<std::string>& lines,
                   std::size_t writeSize) {
  LineWriter writer(status, writeSize);
  writer.Create(path);
  FUZZ_CHECK(status.TakeIoError() == 0);
  for (const std::string& line : lines) writer.WriteLine(line);
  writer.Close();
  FUZZ_CHECK(status.TakeIoError() == 0);
}

bool BeginsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// Whether the driver must judge `line` as a possible tag line: it begins with
// `prefix`, right at its start or after the byte order mark that begins it
// (on the first line too, when it follows the file's own mark).
bool ToBeJudged(std::string_view line, std::string_view prefix) {
  if (BeginsWith(line, prefix)) return true;
  return BeginsWith(line, kReferenceMark) && BeginsWith(line.substr(kReferenceMark.size()), prefix);
}

// Copies the file as the run driver does: a byte order mark first when one
// is taken, then runs of lines that need no judging straight from the read
// buffer, every other line on its own. Gives the bytes written and collects
// the lines handed on their own that are to be judged (ToBeJudged).
std::string CopyInRuns(const std::string& in, const std::string& out, std::string_view prefix,
                       std::size_t readSize, std::size_t writeSize, bool database,
                       std::vector<std::string>& prefixed) {
  LineReader reader(status, readSize);
  LineWriter writer(status, writeSize);
  writer.Create(out);
  FUZZ_CHECK(status.TakeIoError() == 0);
  bool hadMark = false;
  OpenReader(reader, in, database, hadMark);
  if (hadMark) writer.Write(kByteOrderMark);
  std::string line;
  while (!reader.AtEnd()) {
    if (CopyPlainRun(reader, writer, prefix)) continue;
    reader.ReadLine(line);
    if (ToBeJudged(line, prefix)) prefixed.push_back(line);
    writer.WriteLine(line);
  }
  reader.Close();
  writer.Close();
  FUZZ_CHECK(status.TakeIoError() == 0);
  return ReadBytes(out);
}

// Keeps the tag lines of even length, and notes every line it is told of
// in the order of the file, with those CopyWithTagLines meets otherwise.
class EvenLines final : public TagLineJudge {
 public:
  bool Keeps(std::string_view line) override {
    seen.emplace_back(line);
    return line.size() % 2 == 0;
  }
  std::vector<std::string> seen;
};

// Copies the file as the run's loop does: runs that take the tag lines the
// judge keeps while they end before `keepRoom` bytes of the run, each other
// tag line after its run straight from the buffer, every other line on its
// own. Gives the bytes written and collects every line to be judged.
std::string CopyWithTagLines(const std::string& in, const std::string& out, std::string_view prefix,
                             std::size_t readSize, std::size_t writeSize, std::size_t keepRoom,
                             bool database, std::vector<std::string>& seen) {
  LineReader reader(status, readSize);
  LineWriter writer(status, writeSize);
  writer.Create(out);
  FUZZ_CHECK(status.TakeIoError() == 0);
  bool hadMark = false;
  OpenReader(reader, in, database, hadMark);
  if (hadMark) writer.Write(kByteOrderMark);
  EvenLines judge;
  std::string line;
  while (!reader.AtEnd()) {
    const PlainRun run = reader.ReadPlainRun(prefix, writeSize, true, &judge, keepRoom);
    WritePlainRun(writer, run);
    if (!run.tagLine.empty()) {
      FUZZ_CHECK(BeginsWith(run.tagLine, prefix));
      FUZZ_CHECK(run.tagLine.find('\r') == std::string_view::npos);
      if (!run.tagLineJudged) judge.seen.emplace_back(run.tagLine);
      const std::string_view whole = reader.TakeTagLine();
      FUZZ_CHECK(whole.substr(0, run.tagLine.size()) == run.tagLine);
      writer.WriteLine(run.tagLine);
      continue;
    }
    if (!run.bytes.empty()) continue;
    reader.ReadLine(line);
    if (ToBeJudged(line, prefix)) judge.seen.push_back(line);
    writer.WriteLine(line);
  }
  reader.Close();
  writer.Close();
  FUZZ_CHECK(status.TakeIoError() == 0);
  seen = std::move(judge.seen);
  return ReadBytes(out);
}

// Reads the file in runs taken straight from the reader, and a line at a
// time where it gives none, and checks every run: whole lines only, each
// ending in CR LF or (only when the run says so) a lone LF, none holding a CR
// or to be judged (beginning with `prefix`, after a byte order mark or not),
// and with its lone LFs made CR LF at most `room` bytes. Gives every line
// read.
std::vector<std::string> ReadInRuns(const std::string& path, std::string_view prefix,
                                    std::size_t readSize, std::size_t room, bool database) {
  LineReader reader(status, readSize);
  bool hadMark = false;
  OpenReader(reader, path, database, hadMark);
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    const PlainRun run = reader.ReadPlainRun(prefix, room);
    if (run.bytes.empty()) {
      reader.ReadLine(line);
      lines.push_back(line);
      continue;
    }
    const std::string bytes(run.bytes);
    FUZZ_CHECK(bytes.back() == '\n');
    FUZZ_CHECK(WithCrBeforeLoneLf(bytes).size() <= room);
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t lf = bytes.find('\n', at);
      std::size_t end = lf;
      if (end > at && bytes[end - 1] == '\r') {
        --end;
      } else {
        FUZZ_CHECK(run.hasLoneLf);
      }
      const std::string runLine = bytes.substr(at, end - at);
      FUZZ_CHECK(runLine.find('\r') == std::string::npos);
      FUZZ_CHECK(!ToBeJudged(runLine, prefix));
      lines.push_back(runLine);
      at = lf + 1;
    }
  }
  reader.Close();
  FUZZ_CHECK(status.TakeIoError() == 0);
  return lines;
}

// Every search and every CR-adding copy this build offers, on the bytes in
// a block of exactly their size, so that a read past them is caught.
void CheckScans(std::string_view bytes, std::string_view prefix) {
  const std::size_t size = bytes.size();
  const std::unique_ptr<char[]> block(new char[size == 0 ? 1 : size]);
  for (std::size_t i = 0; i < size; ++i) block[i] = bytes[i];
  const std::size_t froms[] = {0, size / 3, size - size / 4};
  for (const std::size_t from : froms) {
    for (const bool loneLfStops : {false, true}) {
      const std::size_t want =
          PlainRunStopByRule(bytes, from, size, prefix[0], prefix[1], loneLfStops);
      FUZZ_CHECK(NextPlainRunStop(block.get(), from, size, prefix[0], prefix[1], loneLfStops) ==
                 want);
      for (const PlainRunStopSearch& search : PlainRunStopSearches()) {
        FUZZ_CHECK(search.search(block.get(), from, size, prefix[0], prefix[1], loneLfStops) ==
                   want);
      }
    }
  }
  for (const char before : {'\r', 'x'}) {
    const std::string want = WithCrBeforeLoneLf(bytes, before);
    std::string out(2 * size + 128, '#');
    FUZZ_CHECK(CopyAddingCr(block.get(), size, out.data(), before) == want.size());
    FUZZ_CHECK(out.compare(0, want.size(), want) == 0);
    for (const CrCopy& copy : CrCopies()) {
      std::fill(out.begin(), out.end(), '#');
      FUZZ_CHECK(copy.copy(block.get(), size, out.data(), before) == want.size());
      FUZZ_CHECK(out.compare(0, want.size(), want) == 0);
    }
  }
}

int TestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned char mode = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  static constexpr std::size_t kWriteSizes[] = {1, 2, 3, 5, 16, 31, 133, 301};
  const bool ownSizes = (mode & 0x0F) == 0;
  const std::size_t readSize = ownSizes ? kReadBufferSize : 1 + (mode & 0x0F) * 2 - 2;
  const std::size_t writeSize = ownSizes ? kWriteBufferSize : kWriteSizes[(mode >> 4) & 7];
  const bool database = (mode & 0x80) != 0;
  const std::string in = ScratchFile("in.txt");
  const std::string out = ScratchFile("out.txt");
  WriteBytes(in, bytes);

  // The text the lines come from: Ctrl-Z bytes settled, and no byte order
  // mark at its start when one is taken; in a database, its lines cut where
  // files were joined. Whether or not the file's own mark is taken, it
  // counts as no byte for the Ctrl-Z bytes after it, and so does a mark
  // right after it, as for a database.
  std::string text = ReferenceText(bytes, true);
  const bool hasMark = database && ReferenceTakeMark(text);
  const std::vector<std::string> textLines = ReferenceLines(text);
  std::vector<std::string> wantLines;
  for (const std::string& line : textLines) {
    if (!database) {
      wantLines.push_back(line);
      continue;
    }
    for (std::string& piece : ReferenceSplitJoins(line)) wantLines.push_back(std::move(piece));
  }

  bool hadMark = false;
  const std::vector<std::string> lines = ReadAllLines(in, readSize, database, hadMark);
  FUZZ_CHECK(hadMark == hasMark);
  FUZZ_CHECK(lines == wantLines);

  WriteAllLines(out, lines, writeSize);
  const std::string written = ReadBytes(out);
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  FUZZ_CHECK(written == expected);
  bool bareCr = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) bareCr = true;
  }
  if (!bareCr && (text.empty() || text.back() == '\n') && lines.size() == textLines.size()) {
    FUZZ_CHECK(written == WithCrBeforeLoneLf(text));
  }

  // Re-splitting what was written gives the same lines; a byte order mark
  // left at its start belongs to its first line.
  bool ignored = false;
  FUZZ_CHECK(ReadAllLines(out, readSize, false, ignored) == lines);

  // Copying in runs gives the same bytes, the byte order mark first when one
  // was taken, and hands every line to be judged to the caller. A database
  // is read for a tag prefix, which begins with `[` as every PGN tag does:
  // the run search finds a tag joined to a result by that byte. Other files
  // may be read for any prefix.
  static constexpr std::string_view kPrefixes[] = {"[Event ", "[White ", "ab", "[E"};
  std::string_view prefix = kPrefixes[bytes.size() % 4];
  if (database && prefix[0] != '[') prefix = "[W";
  std::vector<std::string> prefixed;
  const std::string copied = CopyInRuns(in, out, prefix, readSize, writeSize, database, prefixed);
  FUZZ_CHECK(copied == (hasMark ? std::string(kReferenceMark) : std::string()) + expected);
  std::vector<std::string> wantPrefixed;
  for (const std::string& line : lines) {
    if (ToBeJudged(line, prefix)) wantPrefixed.push_back(line);
  }
  FUZZ_CHECK(prefixed == wantPrefixed);

  // So does copying in runs that take the tag lines a judge keeps, each tag
  // line judged once, in the order of the file.
  std::vector<std::string> seen;
  const std::string withTagLines =
      CopyWithTagLines(in, out, prefix, readSize, writeSize, 1 + bytes.size() % 97, database, seen);
  FUZZ_CHECK(withTagLines == copied);
  FUZZ_CHECK(seen == wantPrefixed);

  // Runs taken from the reader hold the same lines.
  FUZZ_CHECK(ReadInRuns(in, prefix, readSize, writeSize, database) == lines);

  CheckScans(bytes, prefix);
  return 0;
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::TestOneInput(data, size);
}
