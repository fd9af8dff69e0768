// line_reader.cpp: buffered line reading over raw file handles. Ctrl-Z bytes
// are taken out as each read arrives, so the line searches never meet one.
#include "core/io/line_reader.h"

#include <algorithm>
#include <cstring>

#include "core/base/bytes.h"
#include "core/base/utf8_sequence.h"
#include "core/io/joined_files.h"
#include "core/io/line_scan.h"
#include "core/platform/platform.h"

namespace velmora {

void LineReader::FirstBytesOfLine::Extend(const char* bytes, std::size_t size) {
  // Only the last kSeen bytes can hold what matters: a line end after which
  // fewer than kSeen bytes stand, or marks that a line end or the line start
  // before them makes a line's first bytes.
  const std::size_t look = size < kSeen ? size : kSeen;
  for (std::size_t i = size; i > size - look; --i) {
    if (IsLineEnd(bytes[i - 1])) {
      kept = 0;
      firstLine = false;
      bytes += i;
      size -= i;
      break;
    }
  }
  if (size >= kSeen) {
    kept = kSeen;
    return;
  }
  for (std::size_t i = 0; i < size && kept < kSeen; ++i) head[kept++] = bytes[i];
}

bool LineReader::FirstBytesOfLine::HasText() const {
  // A byte order mark at a line's start counts as no byte, and so does the
  // file's own before it.
  std::string_view seen(head, kept);
  if (seen.starts_with(kByteOrderMark)) seen.remove_prefix(kByteOrderMark.size());
  if (firstLine && seen.starts_with(kByteOrderMark)) seen.remove_prefix(kByteOrderMark.size());
  return !seen.empty();
}

std::size_t LineReader::TakeOutCtrlZ(std::size_t at, std::size_t size) {
  char* const bytes = buffer.get();
  std::size_t put = fill;
  std::size_t from = at;
  const std::size_t end = at + size;
  // A run of Ctrl-Z bytes between two bytes of text ends the line, as where
  // two DOS files were joined; every other Ctrl-Z byte is left out.
  const auto keep = [&](std::size_t to) {
    if (put != from && to > from) std::memmove(bytes + put, bytes + from, to - from);
    put += to - from;
  };
  // A run that a byte follows: the LF that ends its line, when it ends one,
  // and the observer told where the run went.
  const auto note = [&](bool endsLine) {
    if (endsLine) bytes[put++] = kLf;  // the read left room for it
    if (observer != nullptr) observer->CtrlZRunTakenOut(put - (endsLine ? 1 : 0), endsLine);
  };
  if (ctrlZAhead) {
    while (from < end && static_cast<unsigned char>(bytes[from]) == kCtrlZ) ++from;
    if (from == end) return put;  // the run goes on into the next read
    ctrlZAhead = false;
    note(!IsLineEnd(bytes[from]));
  }
  for (;;) {
    const void* z = std::memchr(bytes + from, kCtrlZ, end - from);
    if (z == nullptr) break;
    const std::size_t first = static_cast<std::size_t>(static_cast<const char*>(z) - bytes);
    keep(first);
    std::size_t last = first;
    while (last < end && static_cast<unsigned char>(bytes[last]) == kCtrlZ) ++last;
    from = last;
    FirstBytesOfLine before = firstBytesOfLine;
    before.Extend(bytes + fill, put - fill);
    if (!before.HasText()) {
      note(false);
      continue;
    }
    if (last == end) {
      ctrlZAhead = true;  // the byte after the run decides, in the next read
      break;
    }
    note(!IsLineEnd(bytes[last]));
  }
  keep(end);
  firstBytesOfLine.Extend(bytes + fill, put - fill);
  return put;
}

LineReader::~LineReader() {
  if (IsOpen()) (void)platform::CloseFile(file);
}

void LineReader::Open(const std::string& path) {
  platform::FileHandle handle = platform::kNoFile;
  const int code = platform::OpenDatabaseForReading(path, handle);
  Begin(code, handle);
}

void LineReader::OpenAllowingDevices(const std::string& path) {
  platform::FileHandle handle = platform::kNoFile;
  const int code = platform::OpenForReading(path, handle);
  Begin(code, handle);
}

void LineReader::Begin(int code, FileHandle handle) {
  if (code != 0) {
    status.RecordIoError(code);
    return;
  }
  if (!buffer) {
    buffer = std::make_unique_for_overwrite<char[]>(bufferSize + kBufferSpare);
  }
  file = handle;
  position = fill = 0;
  lfAhead = kNotSearched;
  markAhead = kNotSearched;
  ended = false;
  plainRunsOff = false;
  loneLfPlainRuns = false;
  ctrlZAhead = false;
  firstBytesOfLine = {};
}

bool LineReader::ReadMore(std::size_t room) {
  if (ended || !IsOpen()) {
    ended = true;
    return false;
  }
  // After a Ctrl-Z run that may end a line, one byte is left free for its
  // line end.
  const std::size_t at = fill + (ctrlZAhead ? 1 : 0);
  std::size_t got = 0;
  const int code = platform::ReadSome(file, buffer.get() + at, room, got);
  if (code != 0) status.RecordIoError(code);
  if (code != 0 || got == 0) {
    ended = true;
    return false;
  }
  // One scan per read finds the Ctrl-Z bytes, so the line searches never
  // meet one.
  fill = TakeOutCtrlZ(at, got);
  return true;
}

bool LineReader::Refill() {
  if (observer != nullptr) observer->BufferMoved(fill);
  position = fill = 0;
  lfAhead = kNotSearched;
  markAhead = kNotSearched;
  plainRunsOff = false;
  loneLfPlainRuns = false;
  while (fill == 0) {
    if (!ReadMore(bufferSize)) return false;
  }
  return true;
}

bool LineReader::RefillKeeping(std::size_t keep) {
  if (observer != nullptr) observer->BufferMoved(fill - keep);
  std::memmove(buffer.get(), buffer.get() + fill - keep, keep);
  position = 0;
  fill = keep;
  lfAhead = kNotSearched;
  markAhead = kNotSearched;
  plainRunsOff = false;
  loneLfPlainRuns = false;
  return ReadMore(bufferSize);
}

bool LineReader::BeginsAsUtf16() {
  // As for the UTF-8 mark, the buffer has room for the bytes needed to tell.
  while (fill - position < kUtf16Test) {
    const bool more = position == fill ? Refill() : ReadMore(bufferSize + kUtf16Test - fill);
    if (!more) break;
  }
  const std::size_t size = std::min(fill - position, kUtf16Test);
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(buffer[position + i]); };
  if (size >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    return true;
  }
  const std::size_t pairs = size / 2;
  if (pairs < 2) return false;
  bool little = true;
  bool big = true;
  for (std::size_t i = 0; i < pairs; ++i) {
    little = little && at(2 * i) != 0 && at(2 * i + 1) == 0;
    big = big && at(2 * i) == 0 && at(2 * i + 1) != 0;
  }
  return little || big;
}

bool LineReader::TakeByteOrderMark() {
  const std::string_view mark = kByteOrderMark;
  // The buffer has room for the mark past its size, so that even a reader of
  // a one-byte buffer can tell.
  while (fill - position < mark.size()) {
    const std::string_view have(buffer.get() + position, fill - position);
    if (mark.substr(0, have.size()) != have) return false;
    const bool more = position == fill ? Refill() : ReadMore(bufferSize + mark.size() - fill);
    if (!more) return false;
  }
  if (std::string_view(buffer.get() + position, mark.size()) != mark) return false;
  position += mark.size();
  return true;
}

bool LineReader::AtEnd() {
  if (position < fill) return false;
  if (ended) return true;
  return !Refill();
}

std::size_t LineReader::FindLineEnd(std::size_t from) {
  const char* const bytes = buffer.get();
  // The next LF is remembered, so that lines ending in CR alone do not each
  // search the rest of the buffer for an LF.
  if (lfAhead == kNotSearched || lfAhead < from) {
    const void* lf = std::memchr(bytes + from, kLf, fill - from);
    lfAhead = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) : fill;
  }
  const void* cr = std::memchr(bytes + from, kCr, lfAhead - from);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes) : lfAhead;
}

// Called only for a line with a `[` inside it; kept out of ReadLine, which
// every line that is no plain run goes through.
__attribute__((noinline)) std::size_t LineReader::FindJoin(const std::string& line,
                                                           std::size_t from,
                                                           std::size_t end) const {
  const char* const bytes = buffer.get();
  // A `[` that begins the line follows no result.
  std::size_t at = line.empty() ? from + 1 : from;
  while (at < end) {
    const void* found = std::memchr(bytes + at, '[', end - at);
    if (found == nullptr) return kNoJoin;
    const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    at = k + 1;
    if (k + 1 >= fill || !IsCapitalAToZ(bytes[k + 1])) continue;
    // The bytes before the `[`: what the line holds already, then the
    // buffer's.
    const std::size_t inBuffer = k - from;
    const std::size_t lead = JoinLeadBefore(line, std::string_view(bytes + from, inBuffer), true);
    // KeptForJoin keeps a mark and its `[` in one buffer.
    if (lead != kNoJoin && lead <= inBuffer) return k - lead;
  }
  return kNoJoin;
}

std::size_t LineReader::KeptForJoin(std::size_t from) const {
  // The lead itself, or its beginning at the buffer's end.
  static constexpr std::string_view kLeads[] = {kMarkedTagLead, kMarkedTagLead.substr(0, 3),
                                                kMarkedTagLead.substr(0, 2),
                                                kMarkedTagLead.substr(0, 1), "["};
  const std::string_view have(buffer.get() + from, fill - from);
  for (const std::string_view lead : kLeads) {
    if (have.ends_with(lead)) return lead.size();
  }
  return 0;
}

bool LineReader::MayBeJoinedTag(std::size_t lineFrom, std::size_t at) const {
  const char* const bytes = buffer.get();
  if (!MayEndResult(bytes[at - 1]) && !IsJoinBlank(bytes[at - 1])) return false;
  if (at + 1 >= fill) return true;  // the next read tells; ReadLine looks
  if (!IsCapitalAToZ(bytes[at + 1])) return false;
  // Back over the blanks (a run stops before a mark inside a line), then
  // as far as JoinLeadBefore needs, or to the line's start when it is near.
  std::size_t from = at;
  while (from > lineFrom && IsJoinBlank(bytes[from - 1])) --from;
  const std::size_t stop = from > lineFrom + kJoinContext ? from - kJoinContext : lineFrom;
  while (from > stop && bytes[from - 1] != kLf) --from;
  const bool fromLineStart = from == lineFrom || bytes[from - 1] == kLf;
  return JoinLeadBefore({}, std::string_view(bytes + from, at - from), fromLineStart) != kNoJoin;
}

LineEnd LineReader::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    if (position >= fill && !Refill()) return LineEnd::kNone;
    const std::size_t end = FindLineEnd(position);
    if (splitsJoins) {
      // Only a `[` inside the line may begin a joined tag: one search of
      // the line tells whether to look closer.
      const std::size_t inside = line.empty() ? position + 1 : position;
      if (inside < end && std::memchr(buffer.get() + inside, '[', end - inside) != nullptr) {
        const std::size_t join = FindJoin(line, position, end);
        if (join != kNoJoin) {
          line.append(buffer.get() + position, join - position);
          position = join;  // no line end to consume: the tag begins the next line
          return LineEnd::kJoined;
        }
      }
      // The bytes at the buffer's end that may begin a joined tag go to the
      // next read, which tells; a mark and its `[` so never lie in two reads.
      const std::size_t keep = end == fill && !ended ? KeptForJoin(position) : 0;
      if (keep > 0) {
        line.append(buffer.get() + position, fill - keep - position);
        (void)RefillKeeping(keep);
        continue;
      }
    }
    line.append(buffer.get() + position, end - position);
    if (end == fill) {
      position = fill;
      continue;
    }
    const char endByte = buffer[end];
    position = end + 1;
    if (endByte == kLf) return LineEnd::kLf;  // a lone LF
    if (position >= fill && !Refill()) return LineEnd::kCr;
    if (buffer[position] != kLf) return LineEnd::kCr;
    ++position;  // the LF of a CR LF
    return LineEnd::kCrLf;
  }
}

std::size_t LineReader::NextMarkedLine(std::size_t from) const {
  const char* const bytes = buffer.get();
  // A mark's first byte is rare in text: one search a buffer finds them.
  for (std::size_t at = from; at < fill;) {
    const void* e = std::memchr(bytes + at, kByteOrderMark[0], fill - at);
    if (e == nullptr) break;
    const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(e) - bytes);
    // `from` begins a line (the file's first one after the file's own mark,
    // too, or one that begins where a joined tag does).
    if (k == from || IsLineEnd(bytes[k - 1])) return k;
    // A mark and a `[` inside a line may follow a result (files joined);
    // ReadLine tells. Also where the buffer ends before that can be told.
    if (splitsJoins) {
      const std::size_t size = std::min(fill - k, kMarkedTagLead.size());
      if (kMarkedTagLead.starts_with(std::string_view(bytes + k, size))) return k;
    }
    at = k + 1;
  }
  return fill;
}

bool LineReader::MayBeginWith(std::size_t at, std::string_view prefix) const {
  // A prefix that holds a line end may match across it, which only stops a
  // run early.
  const std::size_t available = fill - at;
  if (prefix.size() <= available) return HasPrefix(buffer.get() + at, prefix);
  return std::memcmp(buffer.get() + at, prefix.data(), available) == 0;
}

std::string_view LineReader::TagLineAt(std::size_t at, std::string_view prefix) {
  const char* const bytes = buffer.get();
  // MayBeginWith compared the whole prefix when the buffer holds it.
  if (fill - at < prefix.size() + 1) return {};
  // The first CR, LF or `[` after the line's first byte: the line's end when
  // it is an LF, or a CR with an LF right after it.
  const std::size_t k = NextLineEndOrBracket(bytes, at + 1, fill);
  if (k == fill || bytes[k] == '[') return {};
  if (bytes[k] == kLf) {
    tagLineNext = k + 1;
  } else if (k + 1 < fill && bytes[k + 1] == kLf) {
    tagLineNext = k + 2;
  } else {
    return {};
  }
  return std::string_view(bytes + at, k - at);
}

PlainRun LineReader::ReadPlainRun(std::string_view prefix, std::size_t room, bool tagLine,
                                  TagLineJudge* judge, std::size_t keepRoom) {
  if (plainRunsOff || position >= fill || prefix.size() < 2) return {};
  const char* const bytes = buffer.get();
  const std::size_t start = position;
  // A lone LF goes out as two bytes.
  const bool addsCr = loneLfPlainRuns;
  const std::size_t maxLength = addsCr ? room / 2 : room;
  if (markAhead == kNotSearched || markAhead < start) markAhead = NextMarkedLine(start);
  std::size_t limit = maxLength < fill - start ? start + maxLength : fill;
  if (markAhead < limit) limit = markAhead;
  if (limit == start) return {};
  if (MayBeginWith(start, prefix)) {
    PlainRun none;
    if (tagLine) none.tagLine = TagLineAt(start, prefix);
    return none;
  }
  // The first place where the run must stop: a bare CR (the run ends before
  // its line), the start of a line that begins with the prefix, or, while
  // runs are plain copies, a lone LF (the run ends before its line, which
  // switches runs to the copy that adds CRs).
  std::size_t stop = limit;
  bool atPrefix = false;
  std::string_view found;  // the tag line at the stop, when the judge's loop looked
  bool judged = false;     // and the judge was told of it
  // The run may take tag lines up to here, written out.
  const std::size_t keepLimit = start + (addsCr ? keepRoom / 2 : keepRoom);
  for (std::size_t from = start;;) {
    const std::size_t k = NextPlainRunStop(bytes, from, limit, prefix[0], prefix[1], !addsCr);
    if (k == limit) break;
    if (bytes[k] == kCr) {
      stop = k;
      break;
    }
    if (bytes[k] == kLf) {
      loneLfPlainRuns = true;
      stop = k;
      break;
    }
    if (bytes[k - 1] == kLf && MayBeginWith(k, prefix)) {
      stop = k;
      atPrefix = true;
      if (judge == nullptr) break;
      // The tag lines from here on, while the judge keeps them; a search
      // from a line's start does not look at its first byte.
      bool ends = false;
      for (;;) {
        found = TagLineAt(stop, prefix);
        if (found.empty() || tagLineNext >= keepLimit || tagLineNext > limit ||
            (!addsCr && tagLineNext - stop != found.size() + 2)) {
          ends = true;
          break;
        }
        if (!judge->Keeps(found)) {
          judged = true;
          ends = true;
          break;
        }
        if (tagLineNext == limit || !MayBeginWith(tagLineNext, prefix)) break;
        stop = tagLineNext;
      }
      if (ends) break;
      // Kept: the run goes on after the last one's line end.
      from = tagLineNext;
      stop = limit;
      atPrefix = false;
      continue;
    }
    if (splitsJoins && MayBeJoinedTag(start, k)) {
      stop = k;
      break;
    }
    from = k + 1;
  }
  // Back to the end of the last whole line before the stop.
  std::size_t end = stop;
  while (end > start && bytes[end - 1] != kLf) --end;
  if (end == start && stop < limit && bytes[stop] == kCr) plainRunsOff = true;
  position = end;
  PlainRun run;
  run.bytes = std::string_view(bytes + start, end - start);
  run.hasLoneLf = addsCr;
  if (atPrefix && tagLine) {
    // tagLineNext is still that of the line at the stop, when looked at.
    run.tagLine = judge != nullptr ? found : TagLineAt(stop, prefix);
    run.tagLineJudged = judged;
  }
  return run;
}

void LineReader::Close() {
  if (!IsOpen()) return;
  const int code = platform::CloseFile(file);
  file = kNoFile;
  position = fill = 0;
  ended = true;
  if (code != 0) status.RecordIoError(code);
}

bool LineReader::Reads(const std::string& path) const {
  return file != kNoFile && platform::NamesOpenFile(path, file);
}

bool FileHoldsText(const std::string& path, bool utf8) {
  FileHandle file = kNoFile;
  if (platform::OpenForReading(path, file) != 0) return false;
  // A sequence that a read cuts is kept for the next: at most 3 bytes.
  constexpr std::size_t kCarry = 3;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBufferSize + kCarry);
  std::size_t kept = 0;
  bool found = false;
  for (bool atEnd = false; !found && !atEnd;) {
    std::size_t got = 0;
    atEnd = platform::ReadSome(file, buffer.get() + kept, kReadBufferSize, got) != 0 || got == 0;
    const std::string_view bytes(buffer.get(), kept + got);
    std::size_t i = 0;
    kept = 0;
    while (i < bytes.size()) {
      if (i + 8 <= bytes.size() && EightPlainBytes(bytes.data() + i)) {
        i += 8;
        continue;
      }
      if (static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
        continue;
      }
      if (!atEnd && bytes.size() - i <= kCarry) {
        kept = bytes.size() - i;
        std::memmove(buffer.get(), bytes.data() + i, kept);
        break;
      }
      const std::size_t length = Utf8SequenceAtStart(bytes.substr(i));
      if (utf8 ? length >= 2 && bytes.substr(i, length) != kByteOrderMark : length == 0) {
        found = true;
        break;
      }
      i += length == 0 ? 1 : length;
    }
  }
  (void)platform::CloseFile(file);
  return found;
}

}  // namespace velmora
