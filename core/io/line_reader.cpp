// line_reader.cpp: buffered line reading over raw file handles. Ctrl-Z bytes
// are taken out as each read arrives, so the line searches never meet one.
#include "core/io/line_reader.h"

#include <cstring>

#include "core/base/bytes.h"
#include "core/io/line_scan.h"
#include "core/platform/platform.h"

namespace velmora {

void LineReader::FirstBytesOfLine::Extend(const char* bytes, std::size_t size) {
  // Only the last four bytes can hold what matters: a line end after which
  // fewer than four bytes stand, or a mark that a line end or the line start
  // before them makes a line's first bytes.
  const std::size_t look = size < kSeen ? size : kSeen;
  for (std::size_t i = size; i > size - look; --i) {
    if (IsLineEnd(bytes[i - 1])) {
      kept = 0;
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
  // A byte order mark at a line's start counts as no byte.
  return kept != 0 &&
         !(kept == kByteOrderMark.size() && std::string_view(head, kept) == kByteOrderMark);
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
  if (ctrlZAhead) {
    while (from < end && static_cast<unsigned char>(bytes[from]) == kCtrlZ) ++from;
    if (from == end) return put;  // the run goes on into the next read
    ctrlZAhead = false;
    if (!IsLineEnd(bytes[from])) bytes[put++] = kLf;  // the read left room for it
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
    if (!before.HasText()) continue;
    if (last == end) {
      ctrlZAhead = true;  // the byte after the run decides, in the next read
      break;
    }
    if (!IsLineEnd(bytes[last])) bytes[put++] = kLf;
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
  const int code = platform::OpenForReading(path, handle);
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
  firstAfterFileMark = false;
  lineMayBeMarked = false;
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
  firstAfterFileMark = true;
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

void LineReader::ReadLine(std::string& line) {
  line.clear();
  lineMayBeMarked = !firstAfterFileMark;
  firstAfterFileMark = false;
  for (;;) {
    if (position >= fill && !Refill()) return;
    const std::size_t end = FindLineEnd(position);
    line.append(buffer.get() + position, end - position);
    if (end == fill) {
      position = fill;
      continue;
    }
    const char endByte = buffer[end];
    position = end + 1;
    if (endByte == kLf) return;  // a lone LF
    if (position >= fill && !Refill()) return;
    if (buffer[position] == kLf) ++position;  // the LF of a CR LF
    return;
  }
}

std::size_t LineReader::NextMarkedLine(std::size_t from) const {
  const char* const bytes = buffer.get();
  // A mark's first byte is rare in text: one search a buffer finds them.
  for (std::size_t at = from; at < fill;) {
    const void* e = std::memchr(bytes + at, kByteOrderMark[0], fill - at);
    if (e == nullptr) break;
    const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(e) - bytes);
    // At the buffer's start the byte before is gone: take it for a line start.
    if (k == 0 || IsLineEnd(bytes[k - 1])) return k;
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

PlainRun LineReader::ReadPlainRun(std::string_view prefix, std::size_t room) {
  if (plainRunsOff || position >= fill || prefix.size() < 2) return {};
  const char* const bytes = buffer.get();
  const std::size_t start = position;
  // A lone LF goes out as two bytes.
  const bool addsCr = loneLfPlainRuns;
  const std::size_t maxLength = addsCr ? room / 2 : room;
  if (markAhead == kNotSearched || markAhead < start) markAhead = NextMarkedLine(start);
  std::size_t limit = maxLength < fill - start ? start + maxLength : fill;
  if (markAhead < limit) limit = markAhead;
  if (limit == start || MayBeginWith(start, prefix)) return {};
  // The first place where the run must stop: a bare CR (the run ends before
  // its line), the start of a line that begins with the prefix, or, while
  // runs are plain copies, a lone LF (the run ends before its line, which
  // switches runs to the copy that adds CRs).
  std::size_t stop = limit;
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
    if (MayBeginWith(k, prefix)) {
      stop = k;
      break;
    }
    from = k + 1;
  }
  // Back to the end of the last whole line before the stop.
  std::size_t end = stop;
  while (end > start && bytes[end - 1] != kLf) --end;
  if (end == start && stop < limit && bytes[stop] == kCr) plainRunsOff = true;
  if (end > start) firstAfterFileMark = false;
  position = end;
  return {std::string_view(bytes + start, end - start), addsCr};
}

void LineReader::Close() {
  if (!IsOpen()) return;
  const int code = platform::CloseFile(file);
  file = kNoFile;
  position = fill = 0;
  ended = true;
  if (code != 0) status.RecordIoError(code);
}

}  // namespace velmora
