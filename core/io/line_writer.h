// line_writer.h: line text files written over raw system files: every line
// ends with CR LF, and text goes to the system a buffer-full at a time (a
// hand-over), or a line at a time on a character device. While the run
// writes behind (IoStatus::Behind), a hand-over queues the buffer and the
// writer goes on in another. Failures are recorded in the run's IoStatus;
// nothing is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/file_handle.h"
#include "core/io/io_status.h"
#include "core/io/write_behind.h"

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
  void Write(std::string_view bytes);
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
  // Hands over the buffer, then closes; a failed hand-over leaves it open,
  // and so does a failed write behind, which the run's next check meets.
  void Close();

  // Every byte written so far, handed over or not.
  [[nodiscard]] std::uint64_t Accepted() const { return handedOver + fill; }
  // After the writes behind stopped at a failure: drops what was written
  // after the first `mark` bytes (Accepted at some earlier point), as far as
  // it is still in the buffer.
  void TakeBackTo(std::uint64_t mark);

  [[nodiscard]] bool IsOpen() const { return file != kNoFile; }
  [[nodiscard]] bool HandsOverEachLine() const { return handOverEachLine; }
  [[nodiscard]] std::size_t BufferSize() const { return bufferSize; }

 private:
  void Bind(FileHandle handle);
  // Hands the buffered text to the system; it leaves the buffer first, so
  // text whose write fails is lost. While the run writes behind, the text is
  // queued and its outcome comes later.
  bool HandOver();
  // Queues the buffered text and goes on in the next buffer of the ring,
  // once its earlier write is done.
  void HandOverBehind(WriteBehind& behind);
  // Appends one byte; a full buffer is handed over.
  void Put(char c);

  // The buffer being filled and those whose writes are queued behind it.
  static constexpr std::size_t kBuffers = 3;

  IoStatus& status;
  std::size_t bufferSize;
  FileHandle file = kNoFile;
  std::unique_ptr<char[]> buffers[kBuffers];   // made when first needed
  WriteBehind::Ticket tickets[kBuffers] = {};  // each buffer's last write behind
  std::size_t current = 0;                     // the buffer being filled
  char* buffer = nullptr;                      // buffers[current]
  std::size_t fill = 0;
  std::uint64_t handedOver = 0;   // bytes handed over (or lost with a failed write)
  bool handOverEachLine = false;  // a character device, such as a console
  // Standard output not on a character device: its text stays buffered to
  // the end of the run, so that a stop can take back what came after the
  // check that stops it (TakeBackTo); a full buffer is written at once.
  bool keepsToEnd = false;
};

}  // namespace velmora
