// line_file.h: line text files over raw system files. A line ends at CR (an LF
// right after it belongs to the line end); Ctrl-Z or the physical end ends the
// file; every written line ends with CR LF. Failures become the pending I/O
// error; nothing is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform.h"

// Records `code` as the pending I/O error, replacing any earlier one.
void RecordIoError(int code);

// The pending I/O error (0 for none); clears it.
[[nodiscard]] int TakeIoError();

// The pending I/O error, left pending.
[[nodiscard]] int PendingIoError();

inline constexpr std::size_t kReadBufferSize = 256 * 1024;
inline constexpr std::size_t kWriteBufferSize = 256 * 1024;
// A run of lines from the read buffer is never longer than the write buffer,
// so it fills that buffer at most once: after a failed hand-over during a run
// no further text is handed over before the driver stops, just as when the
// run's lines are written one by one.
static_assert(kReadBufferSize <= kWriteBufferSize);
inline constexpr unsigned char kCtrlZ = 26;

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  void Open(const std::string& path);
  // True when the next byte is a Ctrl-Z or there is none; consumes nothing,
  // but may refill the buffer.
  [[nodiscard]] bool AtEnd();
  // Every byte up to the next CR, Ctrl-Z or physical end; consumes the CR and
  // an LF right after it, never a Ctrl-Z.
  void ReadLine(std::string& line);
  // The whole lines from the read buffer up to the first line that begins
  // with `prefix`, ends in a bare CR, or does not lie wholly in the buffer;
  // each of them ends in CR LF, so the run written out unchanged gives the
  // bytes that ReadLine and WriteLine would give line by line. Empty when the
  // next line is such a line, or `prefix` is shorter than two bytes. Never
  // reads the file; the view is valid until the next call on the reader.
  [[nodiscard]] std::string_view ReadPlainRun(std::string_view prefix);
  void Close();

  [[nodiscard]] bool IsOpen() const { return file != platform::kNoFile; }

 private:
  // One system read into the empty buffer; false at the end or on failure,
  // after which the reader behaves as if a Ctrl-Z followed.
  bool Refill();
  // Whether the line at `at` begins with `prefix` (which holds no CR); also
  // true when the buffer ends before that can be told.
  [[nodiscard]] bool MayBeginWith(std::size_t at, std::string_view prefix) const;

  platform::FileHandle file = platform::kNoFile;
  std::unique_ptr<char[]> buffer;
  std::size_t position = 0;
  std::size_t fill = 0;
  std::size_t ctrlZ = 0;  // first Ctrl-Z in the buffer, or `fill`
  bool ended = false;     // a Ctrl-Z, the physical end or a failed read was met
  // A line with a bare CR end was met at the start of a run: the file's lines
  // may well all end so, and looking for runs again at every line would cost
  // more than it saves. No more runs until the next refill.
  bool runsOff = false;
};

class LineWriter {
 public:
  LineWriter() = default;
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Create(const std::string& path);
  // Binds the writer to the process's standard output.
  void OpenStandardOutput();
  void Write(std::string_view bytes);
  void WriteInteger(std::int64_t value);
  // Appends CR LF; with `flushEachLine` hands the buffered text over at once.
  void EndLine();
  void WriteLine(std::string_view bytes) {
    Write(bytes);
    EndLine();
  }
  // Hands over the buffer, then closes; a failed hand-over leaves it open.
  void Close();

  [[nodiscard]] bool IsOpen() const { return file != platform::kNoFile; }
  [[nodiscard]] bool FlushesEachLine() const { return flushEachLine; }

 private:
  void Bind(platform::FileHandle handle);
  // Hands the buffered text to the system; it leaves the buffer first, so
  // text whose write fails is lost.
  bool Flush();

  platform::FileHandle file = platform::kNoFile;
  std::unique_ptr<char[]> buffer;
  std::size_t fill = 0;
  bool flushEachLine = false;
};

// The console: standard output, opened at its first use.
LineWriter& Console();
