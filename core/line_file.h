// line_file.h: line text files over raw system files. A line ends at CR (an LF
// right after it belongs to the line end); in a file whose first line end is a
// lone LF, a lone LF ends a line as well. Ctrl-Z or the physical end ends the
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

// The programs' buffer sizes; tests pass small ones to meet the refill and
// hand-over boundaries in small inputs.
inline constexpr std::size_t kReadBufferSize = 256 * 1024;
inline constexpr std::size_t kWriteBufferSize = 256 * 1024;
inline constexpr unsigned char kCtrlZ = 26;

// Which bytes end a line, decided by the first CR or LF byte of the file.
enum class LineEnds {
  kNotYetSeen,  // no CR or LF read yet: the first one decides
  kCr,          // CR (with an LF right after it); a lone LF is a byte of the line
  kCrOrLf,      // CR, CR LF and a lone LF each end a line
};

class LineReader {
 public:
  explicit LineReader(std::size_t bufferSize = kReadBufferSize) : bufferSize(bufferSize) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  void Open(const std::string& path);
  // True when the next byte is a Ctrl-Z or there is none; consumes nothing,
  // but may refill the buffer.
  [[nodiscard]] bool AtEnd();
  // Every byte up to the next line end (CR, or in a kCrOrLf file also a lone
  // LF), Ctrl-Z or physical end; consumes the line end (a CR with an LF right
  // after it counts as one), never a Ctrl-Z.
  void ReadLine(std::string& line);
  // The whole lines from the read buffer, at most `maxLength` bytes of them,
  // up to the first line that begins with `prefix`, ends in a bare CR, or
  // does not lie wholly in the buffer. Each of them ends in CR LF, or in a
  // kCrOrLf file in CR LF or a lone LF; so the run written out with every
  // lone LF made CR LF (WriteEndingInCrLf) gives the bytes that ReadLine and
  // WriteLine would give line by line. Empty when the next line is such a
  // line, the line ends are not yet known, or `prefix` is shorter than two
  // bytes. A prefix that holds a line end only stops runs early. Never reads
  // the file; the view is valid until the next call on the reader.
  [[nodiscard]] std::string_view ReadPlainRun(std::string_view prefix, std::size_t maxLength);
  void Close();

  [[nodiscard]] bool IsOpen() const { return file != platform::kNoFile; }
  [[nodiscard]] LineEnds lineEnds() const { return ends; }

 private:
  // One system read into the empty buffer; false at the end or on failure,
  // after which the reader behaves as if a Ctrl-Z followed.
  bool Refill();
  // Whether the line at `at` begins with `prefix` (which holds no CR); also
  // true when the buffer ends before that can be told.
  [[nodiscard]] bool MayBeginWith(std::size_t at, std::string_view prefix) const;

  // The first line end from `from` on, before `ctrlZ`: its position, or
  // `ctrlZ` when the buffer holds none. Decides the line ends when it finds
  // the file's first one.
  [[nodiscard]] std::size_t FindLineEnd(std::size_t from);

  std::size_t bufferSize;
  platform::FileHandle file = platform::kNoFile;
  std::unique_ptr<char[]> buffer;
  std::size_t position = 0;
  std::size_t fill = 0;
  std::size_t ctrlZ = 0;  // first Ctrl-Z in the buffer, or `fill`
  LineEnds ends = LineEnds::kNotYetSeen;
  static constexpr std::size_t kNotSearched = static_cast<std::size_t>(-1);
  std::size_t lfAhead = kNotSearched;  // the next LF at or after the last search, or `ctrlZ`
  bool ended = false;     // a Ctrl-Z, the physical end or a failed read was met
  // A line with a bare CR end was met at the start of a run: the file's lines
  // may well all end so, and looking for runs again at every line would cost
  // more than it saves. No more runs until the next refill.
  bool runsOff = false;
};

class LineWriter {
 public:
  explicit LineWriter(std::size_t bufferSize = kWriteBufferSize) : bufferSize(bufferSize) {}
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
  // Appends whole lines that each end in CR LF or a lone LF, every line end
  // written as CR LF.
  void WriteEndingInCrLf(std::string_view lines);
  // Hands over the buffer, then closes; a failed hand-over leaves it open.
  void Close();

  [[nodiscard]] bool IsOpen() const { return file != platform::kNoFile; }
  [[nodiscard]] bool FlushesEachLine() const { return flushEachLine; }
  [[nodiscard]] std::size_t BufferSize() const { return bufferSize; }

 private:
  void Bind(platform::FileHandle handle);
  // Hands the buffered text to the system; it leaves the buffer first, so
  // text whose write fails is lost.
  bool Flush();
  // Appends one byte; a full buffer is handed over.
  void Put(char c);

  std::size_t bufferSize;
  platform::FileHandle file = platform::kNoFile;
  std::unique_ptr<char[]> buffer;
  std::size_t fill = 0;
  bool flushEachLine = false;
};

// Copies the next run of lines that need no rewriting (none begins with
// `prefix`) from `input` to `output`, with the bytes and hand-over points of
// copying them line by line. A run fills the write buffer at most once, so
// after a failed hand-over no more text goes out before the caller stops, as
// when each line is written and checked on its own. Copies nothing to a
// writer that hands over every line (a console or other device). False when
// nothing was copied: the next line is then read with ReadLine.
bool CopyPlainRun(LineReader& input, LineWriter& output, std::string_view prefix);

// The console: standard output, opened at its first use.
LineWriter& Console();
