// conversion_file_fuzz.cpp: the conversion-file loader on arbitrary files,
// against the rules written out plainly: the lines are those of the file, its
// Ctrl-Z bytes settled (a run between two bytes other than CR and LF ends a
// line, any other is left out), without a byte order mark at the start of
// the file or of a line (one right after the file's own too), and never cut
// where a game's result meets a tag, as a database's lines are; comments hold
// "/*", an entry has its first space within its first five bytes, anything
// else is a bad line; the fields are trimmed and cut to 4 and 150 bytes, the
// full name never inside a well-formed UTF-8 multi-byte sequence. Whether the
// file begins with a UTF-16 byte order mark is told as the rule says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io/io_status.h"
#include "core/io/line_reader.h"
#include "evfix/conversion_table.h"
#include "fuzz_support.h"
#include "test_support/test_files.h"

namespace velmora {
namespace {

// The first `limit` bytes at most, walking whole characters: a well-formed
// UTF-8 multi-byte sequence, or else one byte.
std::string CutWholeCharacters(const std::string& text, std::size_t limit) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t n = 2;
    while (n <= 4 && ReferenceCodePoint(std::string_view(text).substr(at), n) < 0) ++n;
    if (n > 4) n = 1;
    if (at + n > limit) break;
    at += n;
  }
  return text.substr(0, at);
}

int TestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = ScratchFile("evfix.txt");
  WriteBytes(path, bytes);

  static IoStatus status;
  static LineReader reader(status);  // keeps its buffer from one input to the next
  reader.Open(path);
  FUZZ_CHECK(status.TakeIoError() == 0);
  // Asked first, as evfix does (which stops on a UTF-16 file); the answer
  // takes no byte away from what is read after it.
  FUZZ_CHECK(reader.BeginsAsUtf16() == ReferenceBeginsAsUtf16(bytes));
  FUZZ_CHECK(status.TakeIoError() == 0);
  ConversionTable table;
  const ConversionLoadResult result = ReadConversionLines(reader, table);
  reader.Close();
  FUZZ_CHECK(status.TakeIoError() == 0);

  struct Entry {
    std::string abbreviation, fullName;
  };
  std::vector<Entry> entries;
  ConversionLoad outcome = ConversionLoad::kLoaded;
  std::int32_t n = 1;
  std::string text = ReferenceText(bytes, true);
  (void)ReferenceTakeMark(text);
  const std::vector<std::string> lines = ReferenceLines(text);
  for (std::size_t at = 0; at < lines.size(); ++at) {
    std::string line = lines[at];
    // A line's own mark, the first line's one after the file's among them.
    if (line.compare(0, 3, kReferenceMark) == 0) line.erase(0, 3);
    if (line.find("/*") != std::string::npos) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space + 1 > 5) {
      outcome = ConversionLoad::kBadLine;
      break;
    }
    if (entries.size() == kMaxConversionEntries) {
      outcome = ConversionLoad::kTooManyEntries;
      break;
    }
    entries.push_back({ReferenceTrim(line.substr(0, space)),
                       CutWholeCharacters(ReferenceTrim(line.substr(space + 1)), 150)});
    ++n;
  }
  FUZZ_CHECK(result.outcome == outcome);
  if (outcome != ConversionLoad::kLoaded) FUZZ_CHECK(result.lineNumber == n);
  FUZZ_CHECK(table.EntryCount() == static_cast<std::int32_t>(entries.size()));
  for (std::size_t slot = 0; slot < entries.size(); ++slot) {
    FUZZ_CHECK(table.Entry(slot).Abbreviation() == entries[slot].abbreviation);
    FUZZ_CHECK(table.Entry(slot).FullName() == entries[slot].fullName);
  }
  // Every abbreviation finds its first entry in file order.
  for (const Entry& e : entries) {
    const ConversionEntry* found = table.Find(e.abbreviation);
    FUZZ_CHECK(found != nullptr);
    for (std::size_t slot = 0; slot < entries.size(); ++slot) {
      if (entries[slot].abbreviation == e.abbreviation) {
        FUZZ_CHECK(found == &table.Entry(slot));
        break;
      }
    }
  }
  return 0;
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::TestOneInput(data, size);
}
