// check.cpp: the check's findings and its pass over the database: every line
// read as a run reads it, the lines of the tag handed to the program with
// what a run writes for them, and what a run does to the file itself (line
// ends, Ctrl-Z bytes, byte order marks, joined files, bytes that are not
// UTF-8, NUL bytes, lines that look like the tag but are not read).
#include "core/check/check.h"

#include <cstring>
#include <deque>

#include "core/base/bytes.h"
#include "core/base/utf8_sequence.h"
#include "core/io/joined_files.h"
#include "core/io/line_reader.h"
#include "core/io/line_scan.h"
#include "core/run/driver.h"
#include "core/run/line_step.h"
#include "core/text/pgn_string.h"
#include "core/text/tag_line.h"

namespace velmora {

namespace {

// The room AppendShown takes at most for a text of `size` bytes.
std::size_t ShownSize(std::size_t size) {
  return size <= kShownBytes ? size : kShownBytes + 32;
}

}  // namespace

void AppendShown(std::string& out, std::string_view text) {
  if (text.size() <= kShownBytes) {
    out += text;
    return;
  }
  // Back to the start of a UTF-8 character: continuation bytes are
  // 10xxxxxx, and a character has at most three of them.
  std::size_t cut = kShownBytes;
  for (int i = 0; i < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i) --cut;
  out += text.substr(0, cut);
  out += "... (";
  out += std::to_string(text.size() - cut);
  out += " more bytes)";
}

void Findings::Report(std::string_view file, std::int64_t line, std::string_view kind,
                      std::initializer_list<std::string_view> pieces) {
  Begin(file, line, pieces, 0);
  for (const std::string_view piece : pieces) text += piece;
  Finish(kind);
}

void Findings::ReportChange(const CheckedLine& line, std::string_view kind,
                            std::initializer_list<std::string_view> pieces) {
  constexpr std::string_view kBecomes = " becomes ";
  Begin(line.file, line.number, pieces,
        2 + ShownSize(line.read.size()) + kBecomes.size() + ShownSize(line.written.size()));
  for (const std::string_view piece : pieces) text += piece;
  text += ": ";
  AppendShown(text, line.read);
  text += kBecomes;
  AppendShown(text, line.written);
  Finish(kind);
}

void Findings::Begin(std::string_view file, std::int64_t line,
                     std::initializer_list<std::string_view> pieces, std::size_t more) {
  std::size_t size = file.size() + 24 + more;
  for (const std::string_view piece : pieces) size += piece.size();
  text.reserve(size);
  text.assign(file);
  text += ':';
  text += std::to_string(line);
  text += ": ";
}

void Findings::Finish(std::string_view kind) {
  Line(text);
  Count(kind);
}

void Findings::Line(std::string_view line) {
  if (capture == nullptr) {
    run.ConsoleLine(line);
    return;
  }
  *capture += line;
  *capture += '\n';
}

void Findings::Count(std::string_view kind) {
  for (auto& [name, count] : counts) {
    if (name == kind) {
      ++count;
      return;
    }
  }
  counts.emplace_back(std::string(kind), 1);
}

std::int64_t Findings::CountOf(std::string_view kind) const {
  for (const auto& [name, count] : counts) {
    if (name == kind) return count;
  }
  return 0;
}

void Findings::PrintCounts() {
  for (const auto& [name, count] : counts) {
    Line("  " + std::to_string(count) + " " + name);
  }
}

void ReportEscapes(const CheckedLine& line, std::string_view value, Findings& findings) {
  if (!PgnStringChanges(value)) return;
  findings.ReportChange(line, "values a run escapes",
                        {"the new value holds a \" or ends in a \\ outside an escape pair: a "
                         "run escapes it (\\\" or \\\\) to keep the PGN string whole"});
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  AppendShown(quoted, text);
  quoted += '"';
  return quoted;
}

std::string Shown(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string clipped;
  AppendShown(clipped, bytes);
  std::string shown = "\"";
  for (std::size_t i = 0; i < clipped.size(); ++i) {
    const char c = clipped[i];
    const auto b = static_cast<unsigned char>(c);
    // A byte order mark shows nothing on a screen: shown by its bytes.
    if (std::string_view(clipped).substr(i).starts_with(kByteOrderMark)) {
      shown += "\\xEF\\xBB\\xBF";
      i += kByteOrderMark.size() - 1;
    } else if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (b < 32) {
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 15];
    } else {
      shown += c;
    }
  }
  shown += '"';
  return shown;
}

void CtrlZRuns::CtrlZRunTakenOut(std::size_t offset, bool endsLine) {
  const std::uint64_t at = bufferAt + offset;
  // One run told once for each read it lies in.
  if (!endsLine && !runs.empty() && runs.back().at == at && !runs.back().endsLine) return;
  runs.push_back({at, endsLine});
}

bool CtrlZRuns::Take(std::uint64_t at, CtrlZRun& run) {
  if (!AnyAtOrBefore(at)) return false;
  run = runs.front();
  runs.pop_front();
  return true;
}

bool CtrlZRuns::EndedLine(std::uint64_t endAt, LineEnd end) {
  bool ended = false;
  CtrlZRun run;
  while (Take(endAt, run)) ended = ended || run.Ended(endAt, end);
  return ended;
}

namespace {

// What one line holds that a run passes over without a word.
struct LineBytes {
  std::size_t nul = 0;      // NUL bytes
  bool notUtf8 = false;     // a byte of 128 or more in no well-formed sequence
  bool utf8 = false;        // a well-formed multi-byte sequence, no byte order mark
  bool markInside = false;  // a byte order mark after the line's start
};

LineBytes LookAtBytes(std::string_view line);

}  // namespace

HighBytes HighBytesOf(std::string_view text) {
  const LineBytes bytes = LookAtBytes(text);
  return {bytes.utf8, bytes.notUtf8};
}

namespace {

LineBytes LookAtBytes(std::string_view line) {
  LineBytes found;
  std::size_t i = 0;
  while (i < line.size()) {
    // Eight bytes of ASCII without NUL at a step.
    if (i + 8 <= line.size() && EightPlainBytes(line.data() + i)) {
      i += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(line[i]);
    if (b == 0) {
      ++found.nul;
    } else if (b >= 0x80) {
      const std::size_t length = Utf8SequenceAtStart(line.substr(i));
      if (length == 0) {
        found.notUtf8 = true;
      } else {
        // A byte order mark is no text: it tells nothing of the encoding of
        // the names.
        if (line.substr(i, length) == kByteOrderMark) {
          found.markInside = true;
        } else {
          found.utf8 = true;
        }
        i += length;
        continue;
      }
    }
    ++i;
  }
  return found;
}

// How a line that is not read as the tag resembles it: empty when it does
// not. A PGN reader takes it for the tag: blanks and byte order marks before
// the bracket, blanks after it, the name in any letter case, and a blank or
// the quote right after the name. `markTaken`: a run took a byte order mark
// off the line before, so one more is a second.
std::string LooksLikeTheTag(std::string_view line, std::string_view prefix, bool markTaken) {
  const std::string_view name = prefix.substr(1, prefix.size() - 2);
  std::size_t at = 0;
  std::size_t marks = 0;
  bool blankBefore = false;
  for (;;) {
    if (line.substr(at).starts_with(kByteOrderMark)) {
      ++marks;
      at += kByteOrderMark.size();
    } else if (at < line.size() && IsBlank(static_cast<unsigned char>(line[at]))) {
      blankBefore = true;
      ++at;
    } else {
      break;
    }
  }
  if (at == line.size() || line[at] != '[') return {};
  ++at;
  const std::size_t bracketEnd = at;
  while (at < line.size() && IsBlank(static_cast<unsigned char>(line[at]))) ++at;
  const bool blankAfterBracket = at > bracketEnd;
  if (line.size() - at <= name.size()) return {};
  bool otherCase = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char a = line[at + i];
    const char b = name[i];
    const bool letters =
        (a | 0x20) >= 'a' && (a | 0x20) <= 'z' && (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
    if (a != b && !(letters && (a | 0x20) == (b | 0x20))) return {};
    otherCase = otherCase || a != b;
  }
  const auto after = static_cast<unsigned char>(line[at + name.size()]);
  if (!IsBlank(after) && after != '"') return {};
  std::string how;
  const auto add = [&how](std::string_view what) {
    how += how.empty() ? "" : " and ";
    how += what;
  };
  if (marks + (markTaken ? 1 : 0) >= 2) add("a second byte order mark before its bracket");
  if (blankBefore) add("a blank before its bracket");
  if (blankAfterBracket) add("a blank after its bracket");
  if (otherCase) add("another letter case");
  if (after == '"') add("no blank after the name");
  if (after == '\t') add("a tab in place of the blank");
  if (after != '"' && after != '\t' && after != ' ') add("another blank in place of the space");
  return how;
}

std::string_view EndName(LineEnd end) {
  switch (end) {
    case LineEnd::kCrLf:
      return "CR LF";
    case LineEnd::kCr:
      return "CR";
    case LineEnd::kLf:
      return "LF";
    default:
      return "";
  }
}

// The pass over the database: every line as a run reads it, what the file
// holds that a run passes over, and the lines of the tag for the program.
class DatabaseCheck {
 public:
  DatabaseCheck(TagProgram& program, ProgramCheck& check, Run& run, const std::string& path,
                Findings& findings, LineReader& input, CtrlZRuns& ctrlZRuns, std::uint64_t at)
      : fileText(path),
        program(program),
        check(check),
        run(run),
        path(path),
        findings(findings),
        input(input),
        ctrlZRuns(ctrlZRuns),
        prefix(program.TagPrefix()),
        at(at) {}

  void ReadAll();
  // The summary's count of each line end, when they are mixed; else empty.
  [[nodiscard]] std::string LineEnds() const;
  // The notes on line ends a run changes: not findings, shown all the same.
  [[nodiscard]] std::vector<std::string> EndNotes() const;

 private:
  // A line that is no plain run's: read alone, perhaps marked, perhaps the
  // tag's.
  void OneLine();
  // Looks at `line`, taken as `taken` tells.
  void LookAtTaken(const LineTaken& taken);
  // Whole lines that need no rewriting, from the reader's buffer; `at` is
  // where they begin. Without Ctrl-Z runs, lines of ASCII that cannot look
  // like the tag are only counted, by their ends.
  void PlainLines(std::string_view bytes, std::uint64_t at);
  // Whole lines in [from, to) of `bytes`, counted in bulk where they can be.
  void TallyLines(std::string_view bytes, std::size_t from, std::size_t to, std::uint64_t at);
  // The lines of `bytes` in [from, to), each looked at alone.
  void EachLine(std::string_view bytes, std::size_t from, std::size_t to, std::uint64_t at);
  // Counts `lfs` line ends, `crLfs` of them CR LF, when that needs no line
  // named; else false, and nothing counted.
  bool AddEnds(std::size_t lfs, std::size_t crLfs);
  // What a line holds that a run passes over: `line` without its end.
  // Gives whether a Ctrl-Z run ended it.
  // `markTaken`: a run took a byte order mark off the line before.
  bool LookAtLine(std::string_view line, LineEnd end, std::uint64_t endAt, bool markTaken = false);
  void CountEnd(LineEnd end);
  // Whether the line looks like the tag and is not read as it: reported.
  bool LookForTheTag(std::string_view line, bool markTaken);
  void ReportNotUtf8(std::int64_t line);

  DatabaseText fileText;
  TagProgram& program;
  ProgramCheck& check;
  Run& run;
  const std::string& path;
  Findings& findings;
  LineReader& input;
  CtrlZRuns& ctrlZRuns;
  const std::string_view prefix;
  std::uint64_t at;  // where the next line begins, as CtrlZRun counts
  std::string line;
  std::string written;
  std::string tail;
  EditorLines lines;
  std::int64_t number = 0;    // of the line being looked at
  std::int64_t ends[3] = {};  // CR LF, CR, LF
  LineEnd firstEnd = LineEnd::kNone;
  bool endsReported = false;
  // Whether the file holds UTF-8 text: known from the first line that does,
  // or, at the first line of another code page before any, from the whole
  // file (DatabaseText), so that findings keep file order.
  bool fileIsUtf8 = false;
  bool utf8Known = false;
};

void DatabaseCheck::ReadAll() {
  // Room for a whole buffer: nothing is written.
  constexpr std::size_t kRoom = static_cast<std::size_t>(1) << 40;
  // The run's own pass: plain runs, the tag line a run stops at taken from
  // the buffer, and the other lines one by one.
  while (!input.AtEnd()) {
    const PlainRun plain = input.ReadPlainRun(prefix, kRoom, true);
    if (!plain.bytes.empty()) {
      PlainLines(plain.bytes, at);
      at += plain.bytes.size();
    }
    if (!plain.tagLine.empty()) {
      line.assign(plain.tagLine);
      const std::size_t whole = input.TakeTagLine().size();
      LookAtTaken({whole == line.size() + 2 ? LineEnd::kCrLf : LineEnd::kLf, false});
      continue;
    }
    if (!plain.bytes.empty()) continue;
    OneLine();
  }
}

void DatabaseCheck::PlainLines(std::string_view bytes, std::uint64_t at) {
  if (ctrlZRuns.AnyAtOrBefore(at + bytes.size())) {
    EachLine(bytes, 0, bytes.size(), at);
    return;
  }
  // A line that holds the tag past its start is looked at alone; the lines
  // between are tallied. The tag's name is looked for, not its bracket,
  // which begins most lines of a game's head.
  const std::string_view name = prefix.substr(1);
  std::size_t from = 0;
  for (std::size_t hit = bytes.find(name, 1); hit != std::string_view::npos;
       hit = bytes.find(name, hit + 1)) {
    if (bytes[hit - 1] != '[') continue;
    const std::size_t inside = hit - 1;
    if (inside == 0 || bytes[inside - 1] == kLf) continue;       // at a line's start
    const std::size_t lineStart = bytes.rfind(kLf, inside) + 1;  // npos + 1 is 0
    if (lineStart < from) continue;                              // a second in that line
    const auto* lf =
        static_cast<const char*>(std::memchr(bytes.data() + inside, kLf, bytes.size() - inside));
    TallyLines(bytes, from, lineStart, at);
    from = static_cast<std::size_t>(lf - bytes.data()) + 1;
    EachLine(bytes, lineStart, from, at);
  }
  TallyLines(bytes, from, bytes.size(), at);
}

void DatabaseCheck::TallyLines(std::string_view bytes, std::size_t from, std::size_t to,
                               std::uint64_t at) {
  // Lines of ASCII are counted by their ends, a vector step at a time, up
  // to a line that may look like the tag or holds other bytes; that line is
  // looked at alone.
  while (from < to) {
    const LineTally tally = TallyPlainLines(bytes.data(), from, to, prefix[1]);
    if (AddEnds(tally.lfs, tally.crLfs)) {
      lines.PassedLfs(tally.lfs);
    } else {
      EachLine(bytes, from, tally.stop, at);
    }
    if (tally.stop == to) return;
    const auto* lf =
        static_cast<const char*>(std::memchr(bytes.data() + tally.stop, kLf, to - tally.stop));
    from = static_cast<std::size_t>(lf - bytes.data()) + 1;
    EachLine(bytes, tally.stop, from, at);
  }
}

void DatabaseCheck::EachLine(std::string_view bytes, std::size_t from, std::size_t to,
                             std::uint64_t at) {
  while (from < to) {
    // A run holds whole lines, each ending in an LF.
    const auto lf = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(bytes.data() + from, kLf, to - from)) - bytes.data());
    const bool crLf = lf > from && bytes[lf - 1] == kCr;
    const std::size_t end = crLf ? lf - 1 : lf;
    const LineEnd ending = crLf ? LineEnd::kCrLf : LineEnd::kLf;
    number = lines.Number();
    lines.Passed(ending, LookAtLine(bytes.substr(from, end - from), ending, at + end));
    from = lf + 1;
  }
}

bool DatabaseCheck::AddEnds(std::size_t lfs, std::size_t crLfs) {
  const std::size_t loneLfs = lfs - crLfs;
  if (!endsReported) {
    // Counted in bulk only while they show no line end other than the
    // first; else line by line, to name the line where they mix.
    const LineEnd only = loneLfs == 0 ? LineEnd::kCrLf : LineEnd::kLf;
    if (crLfs > 0 && loneLfs > 0) return false;
    if (lfs > 0 && firstEnd != LineEnd::kNone && only != firstEnd) return false;
    if (lfs > 0) firstEnd = only;
  }
  ends[0] += static_cast<std::int64_t>(crLfs);
  ends[2] += static_cast<std::int64_t>(loneLfs);
  return true;
}

void DatabaseCheck::OneLine() {
  // The run's own step: the line read, its mark taken off.
  LookAtTaken(ReadOneLine(input, run, line));
}

void DatabaseCheck::LookAtTaken(const LineTaken& taken) {
  number = lines.Number();
  const std::uint64_t endAt = at + (taken.marked ? kByteOrderMark.size() : 0) + line.size();
  at = endAt + LineEndLength(taken.end);
  if (taken.marked) {
    findings.Report(path, number, "byte order marks inside the file",
                    "a byte order mark begins this line (a file saved by a Windows editor "
                    "joined here); a run keeps it in front of the line");
  }
  lines.Passed(taken.end, LookAtLine(line, taken.end, endAt, taken.marked));
  if (!BeginsWithTagPrefix(line, prefix)) return;
  // What a run writes for the line, by the run's own step on a copy; here
  // the check parts from the run, comparing instead of writing.
  written = line;
  check.LineAhead(path, number);
  const TagJudgement judged = RewriteTagLine(program, prefix.size(), run, written, tail);
  check.TagLine({.file = path,
                 .number = number,
                 .read = line,
                 .written = written,
                 .isTag = judged.isTag,
                 .value = std::string_view(line).substr(judged.valueAt, judged.valueLength),
                 .database = &fileText},
                findings, run);
  // A line of many megabytes gives its room back, as the run's own
  // working strings do.
  ReleaseIfLarge(written);
  ReleaseIfLarge(line);
}

bool DatabaseCheck::LookAtLine(std::string_view text, LineEnd end, std::uint64_t endAt,
                               bool markTaken) {
  const LineBytes bytes = LookAtBytes(text);
  if (bytes.markInside) {
    findings.Report(path, number, "byte order marks inside the file",
                    "a byte order mark inside the line; a run keeps it as text");
  }
  if (bytes.nul > 0) {
    findings.Report(path, number, "lines with NUL bytes",
                    std::to_string(bytes.nul) + " NUL byte(s) in this line");
  }
  // A Latin-1 or Windows-1252 name pasted into a UTF-8 file.
  if (bytes.utf8 && !utf8Known) {
    fileIsUtf8 = true;
    utf8Known = true;
  }
  if (bytes.notUtf8) {
    if (!utf8Known) {
      fileIsUtf8 = fileText.HoldsUtf8();
      utf8Known = true;
    }
    if (fileIsUtf8) ReportNotUtf8(number);
  }
  CtrlZRun ctrlZ;
  bool endedByCtrlZ = false;
  while (ctrlZRuns.Take(endAt, ctrlZ)) {
    if (ctrlZ.Ended(endAt, end)) {
      endedByCtrlZ = true;
      findings.Report(path, number, "Ctrl-Z bytes inside the file",
                      "Ctrl-Z bytes end this line (two DOS files joined?); a run ends the line "
                      "there and leaves them out");
    } else {
      findings.Report(path, number, "Ctrl-Z bytes inside the file",
                      "Ctrl-Z bytes in or before this line; a run leaves them out");
    }
  }
  if (end == LineEnd::kJoined) {
    if (!text.empty() && IsJoinBlank(text.back())) {
      findings.Report(path, number, "places where files were joined",
                      "a tag follows the result and blanks (files joined without a line end); "
                      "a run ends the line after the blanks");
    } else {
      findings.Report(path, number, "places where files were joined",
                      "a tag follows the result at once (files joined without a line end); a "
                      "run ends the line after the result");
    }
  }
  if (!endedByCtrlZ) CountEnd(end);
  const bool lookAlike = !BeginsWithTagPrefix(text, prefix) && LookForTheTag(text, markTaken);
  if (!lookAlike && text.find(prefix, 1) != std::string_view::npos) {
    findings.Report(path, number, "tags inside a line",
                    "a tag inside a line: a run neither converts nor counts it");
  }
  return endedByCtrlZ;
}

void DatabaseCheck::ReportNotUtf8(std::int64_t at) {
  findings.Report(path, at, "lines with bytes that are not UTF-8",
                  "bytes that are not UTF-8 in a file that is UTF-8 otherwise (a guess: text "
                  "of another code page pasted in)");
}

void DatabaseCheck::CountEnd(LineEnd end) {
  if (end != LineEnd::kCrLf && end != LineEnd::kCr && end != LineEnd::kLf) return;
  ++ends[end == LineEnd::kCrLf ? 0 : end == LineEnd::kCr ? 1 : 2];
  if (end == firstEnd) return;
  if (firstEnd == LineEnd::kNone) {
    firstEnd = end;
  } else if (end != firstEnd && !endsReported) {
    endsReported = true;
    findings.Report(path, number, "files with mixed line ends",
                    "this line ends in " + std::string(EndName(end)) + ", the lines before in " +
                        std::string(EndName(firstEnd)) +
                        " (mixed line ends; a run writes CR LF everywhere)");
  }
}

bool DatabaseCheck::LookForTheTag(std::string_view text, bool markTaken) {
  // Only a line that begins with a blank, a byte order mark, or a bracket
  // and then the tag's first letter in either case or a blank may look
  // like it.
  if (text.empty()) return false;
  const auto first = static_cast<unsigned char>(text[0]);
  if (first == '[') {
    if (text.size() < 2 ||
        ((text[1] | 0x20) != (prefix[1] | 0x20) && !IsBlank(static_cast<unsigned char>(text[1])))) {
      return false;
    }
  } else if (!IsBlank(first) && first != static_cast<unsigned char>(kByteOrderMark[0])) {
    return false;
  }
  const std::string how = LooksLikeTheTag(text, prefix, markTaken);
  if (how.empty()) return false;
  findings.Report(path, number, "lines that look like the tag but are not read",
                  {"looks like a ", prefix, "\"...\"] line, but has ", how,
                   "; a run copies it unchanged, uncounted: ", Shown(text)});
  return true;
}

std::vector<std::string> DatabaseCheck::EndNotes() const {
  std::vector<std::string> notes;
  const char* const names[] = {"LF", "CR"};
  const std::int64_t counts[] = {ends[2], ends[1]};
  for (int i = 0; i < 2; ++i) {
    if (counts[i] == 0) continue;
    notes.push_back("Note: a run writes CR LF in place of the " + std::string(names[i]) +
                    " that ends " + std::to_string(counts[i]) +
                    (counts[i] == 1 ? " line" : " lines") +
                    " (every line of new.pgn ends in CR LF).");
  }
  return notes;
}

std::string DatabaseCheck::LineEnds() const {
  if (!endsReported) return {};
  return "Line ends of " + path + ": " + std::to_string(ends[0]) + " CR LF, " +
         std::to_string(ends[1]) + " CR, " + std::to_string(ends[2]) + " LF";
}

}  // namespace

void RunCheck(TagProgram& program, ProgramCheck& check, Run& run, const std::string& path) {
  Findings findings(run);
  run.End(CheckFiles(program, check, run, path, findings));
}

int CheckFiles(TagProgram& program, ProgramCheck& check, Run& run, const std::string& path,
               Findings& findings, std::size_t readSize) {
  check.BeforeInput(findings, run);

  std::string lineEnds;  // the summary's count of each, when they are mixed
  std::vector<std::string> endNotes;
  LineReader input(run.Status(), readSize);
  CtrlZRuns ctrlZRuns;
  input.Watch(ctrlZRuns);  // before the first read, which the UTF-16 test makes
  input.Open(path);
  run.StopOnIoError("Input PGN database not found");
  if (input.BeginsAsUtf16()) {
    run.CheckIo();
    findings.Report(path, 1, "UTF-16 files",
                    "Input PGN database is UTF-16, save it as UTF-8 (a run stops here)");
  } else {
    run.CheckIo();
    // A database that is the output file stops a run before it writes.
    if (input.Reads(OutputPath(path))) {
      findings.Report(path, 1, "stops of a run",
                      "this file is the new.pgn a run writes: a run stops with \"Cannot "
                      "create new.pgn.\" and writes nothing");
    } else {
      check.AfterOpen(input, path, findings);
    }
    input.SplitJoinedFiles();
    const std::uint64_t at = input.TakeByteOrderMark() ? kByteOrderMark.size() : 0;
    DatabaseCheck database(program, check, run, path, findings, input, ctrlZRuns, at);
    database.ReadAll();
    lineEnds = database.LineEnds();
    endNotes = database.EndNotes();
  }
  input.Close();
  run.CheckIo();

  if (!findings.Any()) {
    findings.Line("Nothing to report.");
    for (const std::string& note : endNotes) findings.Line(note);
    return 0;
  }
  findings.Line("");
  findings.Line("Found:");
  findings.PrintCounts();
  if (!lineEnds.empty()) findings.Line(lineEnds);
  for (const std::string& note : endNotes) findings.Line(note);
  check.Summary(findings, run);
  return 2;
}

}  // namespace velmora
