// line_writer.cpp: buffered line writing over raw file handles. Text leaves
// the buffer before it is handed to the system, so text whose write fails is
// lost, as on the console platform the programs were made for.
#include "core/io/line_writer.h"

#include <cstring>

#include "core/base/bytes.h"
#include "core/io/line_scan.h"
#include "core/platform/platform.h"

namespace velmora {

LineWriter::~LineWriter() {
  if (IsOpen() && file != platform::StandardOutput()) (void)platform::CloseFile(file);
}

void LineWriter::Bind(platform::FileHandle handle) {
  if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  file = handle;
  fill = 0;
  handOverEachLine = platform::IsCharacterDevice(handle);
}

void LineWriter::Create(const std::string& path) {
  platform::FileHandle handle = platform::kNoFile;
  const int code = platform::CreateForWriting(path, handle);
  if (code != 0) {
    status.RecordIoError(code);
    return;
  }
  Bind(handle);
}

void LineWriter::OpenStandardOutput() {
  Bind(platform::StandardOutput());
}

bool LineWriter::HandOver() {
  if (fill == 0) return true;
  const std::size_t size = fill;
  fill = 0;
  const int code = platform::WriteAll(file, std::string_view(buffer.get(), size));
  if (code == 0) return true;
  status.RecordIoError(code);
  return false;
}

void LineWriter::WriteFilling(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t room = bufferSize - fill;
    const std::size_t take = bytes.size() < room ? bytes.size() : room;
    std::memcpy(buffer.get() + fill, bytes.data(), take);
    fill += take;
    bytes.remove_prefix(take);
    if (fill == bufferSize) (void)HandOver();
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
  if (fill == bufferSize) (void)HandOver();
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
  if (handOverEachLine) (void)HandOver();
}

void LineWriter::Close() {
  if (!IsOpen()) return;
  // A failed hand-over leaves the file open, as far as it was written.
  if (!HandOver()) return;
  const int code = platform::CloseFile(file);
  file = kNoFile;
  if (code != 0) status.RecordIoError(code);
}

}  // namespace velmora
