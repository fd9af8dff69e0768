// line_file.cpp: buffered line reading and writing over raw file handles.
// Failures become the pending I/O error; nothing is thrown.
#include "line_file.h"

#include <cstring>

#include "line_scan.h"

namespace {

int pendingIoError = 0;

constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

void RecordIoError(int code) { pendingIoError = code; }

int TakeIoError() {
  const int code = pendingIoError;
  pendingIoError = 0;
  return code;
}

int PendingIoError() { return pendingIoError; }

// ---- LineReader ----

LineReader::~LineReader() {
  if (IsOpen()) (void)platform::CloseFile(file);
}

void LineReader::Open(const std::string& path) {
  platform::FileHandle handle = platform::kNoFile;
  const int code = platform::OpenForReading(path, handle);
  if (code != 0) {
    RecordIoError(code);
    return;
  }
  if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  file = handle;
  position = fill = ctrlZ = 0;
  lfAhead = kNotSearched;
  ends = LineEnds::kNotYetSeen;
  ended = false;
  runsOff = false;
}

bool LineReader::Refill() {
  position = fill = ctrlZ = 0;
  lfAhead = kNotSearched;
  runsOff = false;
  if (ended || !IsOpen()) {
    ended = true;
    return false;
  }
  std::size_t got = 0;
  const int code = platform::ReadSome(file, buffer.get(), bufferSize, got);
  if (code != 0) RecordIoError(code);
  if (code != 0 || got == 0) {
    ended = true;
    return false;
  }
  fill = got;
  // One scan per refill finds the Ctrl-Z, so a line's search needs only CR
  // and LF.
  const void* z = std::memchr(buffer.get(), kCtrlZ, fill);
  ctrlZ = z ? static_cast<std::size_t>(static_cast<const char*>(z) - buffer.get()) : fill;
  return true;
}

bool LineReader::AtEnd() {
  if (position < fill) return position == ctrlZ;
  if (ended) return true;
  if (!Refill()) return true;
  return position == ctrlZ;
}

std::size_t LineReader::FindLineEnd(std::size_t from) {
  const char* const bytes = buffer.get();
  if (ends == LineEnds::kCr) {
    const void* cr = std::memchr(bytes + from, kCr, ctrlZ - from);
    return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes) : ctrlZ;
  }
  // The next LF is remembered, so that lines ending in CR alone do not each
  // search the rest of the buffer for an LF.
  if (lfAhead == kNotSearched || lfAhead < from) {
    const void* lf = std::memchr(bytes + from, kLf, ctrlZ - from);
    lfAhead = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) : ctrlZ;
  }
  const void* cr = std::memchr(bytes + from, kCr, lfAhead - from);
  const std::size_t end =
      cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes) : lfAhead;
  if (ends == LineEnds::kNotYetSeen && end < ctrlZ) {
    ends = bytes[end] == kLf ? LineEnds::kCrOrLf : LineEnds::kCr;
  }
  return end;
}

void LineReader::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    if (position >= fill && !Refill()) return;
    if (position == ctrlZ) {  // never consumed: the file ends here for good
      ended = true;
      return;
    }
    const std::size_t end = FindLineEnd(position);
    line.append(buffer.get() + position, end - position);
    if (end == ctrlZ) {
      position = ctrlZ;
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

bool LineReader::MayBeginWith(std::size_t at, std::string_view prefix) const {
  // Bytes from the Ctrl-Z on are not the file's. A prefix that holds a line
  // end may match across it, which only stops a run early.
  const std::size_t available = ctrlZ - at;
  if (prefix.size() <= available) return HasPrefix(buffer.get() + at, prefix);
  return std::memcmp(buffer.get() + at, prefix.data(), available) == 0;
}

std::string_view LineReader::ReadPlainRun(std::string_view prefix, std::size_t maxLength) {
  if (ends == LineEnds::kNotYetSeen || runsOff || position >= ctrlZ || prefix.size() < 2) {
    return {};
  }
  const char* const bytes = buffer.get();
  const std::size_t start = position;
  const std::size_t limit = maxLength < ctrlZ - start ? start + maxLength : ctrlZ;
  const bool lfEnds = ends == LineEnds::kCrOrLf;
  if (MayBeginWith(start, prefix)) return {};
  // The first place where the run must stop: a bare CR (the run ends before
  // its line) or the start of a line that begins with the prefix. An LF
  // ends a line when every LF does, or when a CR stands before it.
  std::size_t stop = limit;
  for (std::size_t from = start;;) {
    const std::size_t k = NextRunStop(bytes, from, limit, prefix[0], prefix[1]);
    if (k == limit) break;
    if (bytes[k] == kCr) {
      stop = k;
      break;
    }
    if ((lfEnds || (k >= start + 2 && bytes[k - 2] == kCr)) && MayBeginWith(k, prefix)) {
      stop = k;
      break;
    }
    from = k + 1;
  }
  // Back to the end of the last whole line before the stop; every CR before
  // the stop is followed by its LF.
  std::size_t end = stop;
  if (lfEnds) {
    while (end > start && bytes[end - 1] != kLf) --end;
  } else {
    while (end > start && !(bytes[end - 1] == kLf && end - start >= 2 && bytes[end - 2] == kCr)) {
      --end;
    }
  }
  if (end == start && stop < limit && bytes[stop] == kCr) runsOff = true;
  position = end;
  return {bytes + start, end - start};
}

void LineReader::Close() {
  if (!IsOpen()) return;
  const int code = platform::CloseFile(file);
  file = platform::kNoFile;
  position = fill = ctrlZ = 0;
  ended = true;
  if (code != 0) RecordIoError(code);
}

// ---- LineWriter ----

LineWriter::~LineWriter() {
  if (IsOpen() && file != platform::StandardOutput()) (void)platform::CloseFile(file);
}

void LineWriter::Bind(platform::FileHandle handle) {
  if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  file = handle;
  fill = 0;
  flushEachLine = platform::IsCharacterDevice(handle);
}

void LineWriter::Create(const std::string& path) {
  platform::FileHandle handle = platform::kNoFile;
  const int code = platform::CreateForWriting(path, handle);
  if (code != 0) {
    RecordIoError(code);
    return;
  }
  Bind(handle);
}

void LineWriter::OpenStandardOutput() { Bind(platform::StandardOutput()); }

bool LineWriter::Flush() {
  if (fill == 0) return true;
  const std::size_t size = fill;
  fill = 0;
  const int code = platform::WriteAll(file, std::string_view(buffer.get(), size));
  if (code == 0) return true;
  RecordIoError(code);
  return false;
}

void LineWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t room = bufferSize - fill;
    const std::size_t take = bytes.size() < room ? bytes.size() : room;
    std::memcpy(buffer.get() + fill, bytes.data(), take);
    fill += take;
    bytes.remove_prefix(take);
    if (fill == bufferSize) (void)Flush();
  }
}

void LineWriter::WriteEndingInCrLf(std::string_view lines) {
  // The block copy may write up to this much past what it copies.
  constexpr std::size_t kSlack = 128;
  char before = 0;  // the lines begin at a line start
  while (!lines.empty()) {
    const std::size_t room = bufferSize - fill;
    if (room > kSlack + 2) {
      // As much as surely fits without filling the buffer, in blocks.
      const std::size_t most = (room - kSlack - 1) / 2;
      const std::size_t take = lines.size() < most ? lines.size() : most;
      fill += CopyAddingCr(lines.data(), take, buffer.get() + fill, before);
      before = lines[take - 1];
      lines.remove_prefix(take);
      continue;
    }
    // Near the end of the buffer, one byte at a time, so that it is handed
    // over exactly when it is full.
    const char c = lines.front();
    lines.remove_prefix(1);
    if (c == kLf && before != kCr) Put(kCr);
    Put(c);
    before = c;
  }
}

void LineWriter::Put(char c) {
  buffer[fill++] = c;
  if (fill == bufferSize) (void)Flush();
}

void LineWriter::WriteInteger(std::int64_t value) {
  char digits[24];
  std::size_t at = sizeof digits;
  // Work on the negative side so the most negative value needs no special case.
  std::int64_t rest = value < 0 ? value : -value;
  do {
    digits[--at] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[--at] = '-';
  Write(std::string_view(digits + at, sizeof digits - at));
}

void LineWriter::EndLine() {
  Write("\r\n");
  if (flushEachLine) (void)Flush();
}

void LineWriter::Close() {
  if (!IsOpen()) return;
  // A failed hand-over leaves the file open, as far as it was written.
  if (!Flush()) return;
  const int code = platform::CloseFile(file);
  file = platform::kNoFile;
  if (code != 0) RecordIoError(code);
}

bool CopyPlainRun(LineReader& input, LineWriter& output, std::string_view prefix) {
  if (output.FlushesEachLine()) return false;
  // A lone LF goes out as two bytes, so a run of such lines may take half
  // the write buffer; either way the run's text fills it at most once.
  const bool lfEnds = input.lineEnds() == LineEnds::kCrOrLf;
  const std::size_t maxLength = lfEnds ? output.BufferSize() / 2 : output.BufferSize();
  const std::string_view run = input.ReadPlainRun(prefix, maxLength);
  if (run.empty()) return false;
  if (lfEnds) {
    output.WriteEndingInCrLf(run);
  } else {
    output.Write(run);
  }
  return true;
}

LineWriter& Console() {
  static LineWriter console;
  if (!console.IsOpen()) console.OpenStandardOutput();
  return console;
}
