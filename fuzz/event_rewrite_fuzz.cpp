// event_rewrite_fuzz.cpp: RewriteEventLine with a small table built from the
// input, on Event lines taken as the driver takes them, and its short path
// for the usual line against the general code. The lookup must equal
// a plain scan in file order; a line of the tag shape must have its value's
// words sorted as the rules say, the new value in the fixed order written as
// a valid PGN string, and what followed its `]` written back unchanged; any
// other line must be found no tag line and listed whole; the problem lines
// and counts must match, a line counted long by its characters.
//
// Input: table lines separated by LF, then a 0xFF byte, then the Event line:
// after a 0xFE byte, what follows "[Event " in it; otherwise its value, put
// between `[Event "` and `"]`. A table line is an abbreviation, a space and a
// full name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/io_status.h"
#include "core/text/pgn_string.h"
#include "core/text/tag_line.h"
#include "evfix/conversion_table.h"
#include "evfix/event_rewrite.h"
#include "fuzz_support.h"
#include "test_support/test_files.h"

namespace velmora {
namespace {

// The rules of the word classes, written out plainly.
EventParts ReferenceClassify(const std::string& value) {
  EventParts parts;
  auto position = [](const std::string& w, const char* marker) {
    const std::size_t at = w.find(marker);
    return at == std::string::npos ? std::size_t{0} : at + 1;
  };
  for (const std::string& word : ReferenceWords(value)) {
    const std::string w = ReferenceTrim(word);
    const std::size_t a = position(w, ".c") + position(w, ".p") + position(w, ".hm");
    const std::size_t b = position(w, "{");
    const std::size_t c = position(w, "@");
    const std::size_t h = position(w, "#");
    const std::size_t d = position(w, "-");
    if (a == 0 && b == 0 && c == 0 && h == 0 && d == 0) {
      parts.source = w;
    } else if (b != 0 || c != 0) {
      parts.remarks = parts.remarks.empty() ? w : parts.remarks + " " + w;
    } else {
      if (h + d != 0) {
        const std::size_t s = h + d;
        parts.source = w.substr(0, s - 1);
        parts.suffix = s <= w.size() ? w.substr(s - 1) : std::string();
      }
      if (a != 0) parts.award = w;
    }
  }
  return parts;
}

// The first entry in file order with this abbreviation, by a plain scan.
const ConversionEntry* ScanFor(const ConversionTable& table, std::string_view source) {
  for (std::int32_t slot = 0; slot < table.EntryCount(); ++slot) {
    const ConversionEntry& entry = table.Entry(static_cast<std::size_t>(slot));
    if (entry.Abbreviation() == source) return &entry;
  }
  return nullptr;
}

int TestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\xff');
  if (cut == std::string::npos) return 0;
  const std::string tableText = input.substr(0, cut);
  const std::string rest = input.substr(cut + 1);
  const std::string original =
      !rest.empty() && rest[0] == '\xfe' ? "[Event " + rest.substr(1) : "[Event \"" + rest + "\"]";
  const ReferenceShape shapeByRule = ReferenceTagShape(original, 7);
  const std::string value =
      shapeByRule.found ? original.substr(shapeByRule.openQuote + 1,
                                          shapeByRule.closeQuote - shapeByRule.openQuote - 1)
                        : std::string();

  ConversionTable table;
  std::vector<std::string> abbreviations;
  std::size_t at = 0;
  while (at <= tableText.size() && table.EntryCount() < 16) {
    std::size_t end = tableText.find('\n', at);
    if (end == std::string::npos) end = tableText.size();
    const std::string entry = tableText.substr(at, end - at);
    const std::size_t space = entry.find(' ');
    const std::string abbreviation = entry.substr(0, space);
    const std::string fullName = space == std::string::npos ? "" : entry.substr(space + 1);
    FUZZ_CHECK(table.Add(abbreviation, fullName));
    abbreviations.push_back(abbreviation);
    at = end + 1;
  }

  // The lookup against the scan, for every abbreviation, its cuts, and the
  // words of the value.
  std::vector<std::string> probes = ReferenceWords(value);
  for (const std::string& a : abbreviations) {
    for (std::size_t n = 0; n <= a.size(); ++n) probes.push_back(a.substr(0, n));
  }
  for (const std::string& probe : probes) FUZZ_CHECK(table.Find(probe) == ScanFor(table, probe));

  const std::string problemPath = ScratchFile("troubles.txt");
  // The log and the working strings last from one input to the next, as
  // they last a whole run in the program; the log's counts grow with every
  // input, so only this input's share is checked.
  static IoStatus status;
  static ProblemFile troubles(status);
  static ProblemLog problemLog(troubles);
  static EventWork work;
  troubles.Create(problemPath);
  FUZZ_CHECK(status.TakeIoError() == 0);
  const std::int64_t unknownBefore = problemLog.UnknownCount();
  const std::int64_t longBefore = problemLog.LongCount();

  // As the driver does it: a line that is no tag line is listed whole and
  // counted with the unconverted sources, and left as it is.
  TagShape shape;
  const bool found = FindTagShape(original, 7, shape);
  FUZZ_CHECK(found == shapeByRule.found);
  if (!found) {
    FUZZ_CHECK(problemLog.NotATag(original));
    troubles.Close();
    FUZZ_CHECK(status.TakeIoError() == 0);
    FUZZ_CHECK(problemLog.UnknownCount() - unknownBefore == 1);
    FUZZ_CHECK(problemLog.LongCount() == longBefore);
    FUZZ_CHECK(ReadBytes(problemPath) == "not a tag: " + original + "\r\n");
    return 0;
  }
  FUZZ_CHECK(shapeByRule.SameParts(shape));

  // A tag line: what follows its `]` set aside, the rest rewritten, and the
  // tail written back after it.
  std::string line = original;
  std::string tail;
  SetTailAside(line, shape, tail);
  RewriteEventLine(line, table, problemLog, work);
  line += tail;
  troubles.Close();
  FUZZ_CHECK(status.TakeIoError() == 0);

  const EventParts parts = ReferenceClassify(value);
  const ConversionEntry* entry = ScanFor(table, parts.source);
  const bool converted = entry != nullptr && !entry->FullName().empty();
  const std::string fullName = converted ? std::string(entry->FullName()) : parts.source;
  // The fixed order: full name, suffix, then award and remarks after a space.
  std::string newValue = fullName + parts.suffix;
  if (!parts.award.empty()) newValue += " " + parts.award;
  if (!parts.remarks.empty()) newValue += " " + parts.remarks;
  const std::string wantLine =
      original.substr(0, shapeByRule.openQuote) + "\"" + ReferencePgnString(newValue) + "\"]";
  FUZZ_CHECK(line == wantLine + original.substr(shapeByRule.tailStart));
  const ReferenceSplit written = SplitByRule(wantLine);
  FUZZ_CHECK(IsPgnString(written.value));

  // The long-line check counts the characters of the rebuilt line as
  // written (a well-formed UTF-8 multi-byte sequence is one), escapes
  // included, without its tail.
  const bool tooLong = ReferenceCharacterCount(wantLine) > 50;
  std::string problems;
  if (!converted) problems += "unknown: " + parts.source + "\r\n";
  if (tooLong) problems += "to long: " + wantLine + "\r\n";
  FUZZ_CHECK(problemLog.UnknownCount() - unknownBefore == (converted ? 0 : 1));
  FUZZ_CHECK(problemLog.LongCount() - longBefore == (tooLong ? 1 : 0));
  FUZZ_CHECK(ReadBytes(problemPath) == problems);

  // The short path writes what the general code writes, with the same
  // problem lines and the same parts for the check, wherever it takes the
  // line; any other line it leaves as it was.
  struct Collected final : ProblemSink {
    std::string text;
    bool Take(Problem problem, std::string_view line) override {
      text += static_cast<char>('0' + static_cast<int>(problem));
      text += line;
      text += '\n';
      return true;
    }
  };
  Collected shortProblems;
  Collected generalProblems;
  ProblemLog shortLog(shortProblems);
  ProblemLog generalLog(generalProblems);
  static EventWork shortWork;
  static EventWork generalWork;
  shortWork.keepParts = true;
  std::string shortLine = original;
  SetTailAside(shortLine, shape, tail);
  std::string generalLine = shortLine;
  if (RewriteUsualEventLine(shortLine, table, shortLog, shortWork)) {
    RewriteAnyEventLine(generalLine, table, generalLog, generalWork);
    const EventParts& a = shortWork.parts;
    const EventParts& b = generalWork.parts;
    FUZZ_CHECK(shortLine == generalLine);
    FUZZ_CHECK(shortProblems.text == generalProblems.text);
    FUZZ_CHECK(a.source == b.source && a.suffix == b.suffix && a.award == b.award &&
               a.remarks == b.remarks && a.sourceWords == b.sourceWords &&
               a.awardWords == b.awardWords);
  } else {
    FUZZ_CHECK(shortLine == generalLine);
    FUZZ_CHECK(shortProblems.text.empty());
  }
  return 0;
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::TestOneInput(data, size);
}
