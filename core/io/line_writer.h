// line_writer.h: line text files written over raw system files: every line
// ends with CR LF, and text goes to the system a buffer-full at a time (a
// hand-over), or a line at a time on a character device. Failures are
// recorded in the run's IoStatus; nothing is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/file_handle.h"
#include "core/io/io_status.h"

namespace velmora {

// The programs' write buffer size; tests pass small ones to meet the
// hand-over boundaries in small inputs.
inline constexpr std::size_t kWriteBufferSize = 256 * 1024;

class LineWriter {
 public:
  explicit LineWriter(IoStatus& status, std::size_t bufferSize = kWriteBufferSize)
      : status(status), bufferSize(bufferSize) {}
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Create(const std::string& path);
  // Binds the writer to the process's standard output.
  void OpenStandardOutput();
  // Bytes that leave room in the buffer are copied inline; the rest (and a
  // full buffer's hand-over) take WriteFilling. (An empty view may hold no
  // pointer, which memcpy must not be given.)
  void Write(std::string_view bytes) {
    if (!bytes.empty() && bytes.size() < bufferSize - fill) {
      std::memcpy(buffer.get() + fill, bytes.data(), bytes.size());
      fill += bytes.size();
      return;
    }
    WriteFilling(bytes);
  }
  void WriteInteger(std::int64_t value);
  // Appends CR LF; with `handOverEachLine` hands the buffered text over at once.
  void EndLine();
  void WriteLine(std::string_view bytes) {
    Write(bytes);
    EndLine();
  }
  // Appends whole lines that each end in CR LF or a lone LF, every line end
  // written as CR LF.
  void WriteEndingInCrLf(std::string_view lines);
  // Hands over the buffer, then closes; a failed hand-over leaves it open.
  void Close();

  [[nodiscard]] bool IsOpen() const { return file != kNoFile; }
  [[nodiscard]] bool HandsOverEachLine() const { return handOverEachLine; }
  [[nodiscard]] std::size_t BufferSize() const { return bufferSize; }
  // How many bytes more fill the buffer, and so hand it over.
  [[nodiscard]] std::size_t Room() const { return bufferSize - fill; }

 private:
  void Bind(FileHandle handle);
  // Hands the buffered text to the system; it leaves the buffer first, so
  // text whose write fails is lost.
  bool HandOver();
  // Write of bytes that fill the buffer at least once.
  void WriteFilling(std::string_view bytes);
  // Appends one byte; a full buffer is handed over.
  void Put(char c);

  IoStatus& status;
  std::size_t bufferSize;
  FileHandle file = kNoFile;
  std::unique_ptr<char[]> buffer;
  std::size_t fill = 0;
  bool handOverEachLine = false;  // a character device, such as a console
};

}  // namespace velmora
