// line_file.h: line text files over raw system files. CR LF, a lone CR and a
// lone LF each end a line; Ctrl-Z bytes are left out wherever they stand, and
// the physical end ends the file. Every written line ends with CR LF.
// Failures become the pending I/O error; nothing is thrown.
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

// A run of whole lines from the read buffer (ReadPlainRun).
struct PlainRun {
  std::string_view bytes;
  // Some of its lines end in a lone LF, which must go out as CR LF
  // (LineWriter::WriteEndingInCrLf); otherwise every line ends in CR LF.
  bool hasLoneLf = false;
};

// The UTF-8 byte order mark that Windows editors put at a file's start.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class LineReader {
 public:
  explicit LineReader(std::size_t bufferSize = kReadBufferSize) : bufferSize(bufferSize) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  void Open(const std::string& path);
  // Right after Open: takes a UTF-8 byte order mark off the file's start and
  // tells whether there was one. Reads what it needs to tell, never more
  // than three bytes past the buffer's size.
  [[nodiscard]] bool TakeByteOrderMark();
  // True when there is no next byte; consumes nothing, but may refill the
  // buffer.
  [[nodiscard]] bool AtEnd();
  // Every byte up to the next CR, LF or physical end, Ctrl-Z bytes left out;
  // consumes the line end (a CR with an LF right after it counts as one).
  void ReadLine(std::string& line);
  // The whole lines from the read buffer up to the first line that begins
  // with `prefix`, ends in a bare CR, or does not lie wholly in the buffer.
  // Written out with every lone LF made CR LF, the run takes at most `room`
  // bytes and gives the bytes that ReadLine and WriteLine would give line by
  // line. Empty when the next line is such a line or `prefix` is shorter
  // than two bytes. A prefix that holds a line end only stops runs early.
  // Never reads the file; the view is valid until the next call on the
  // reader.
  [[nodiscard]] PlainRun ReadPlainRun(std::string_view prefix, std::size_t room);
  void Close();

  [[nodiscard]] bool IsOpen() const { return file != platform::kNoFile; }

 private:
  // One system read into the empty buffer, repeated while it brings only
  // Ctrl-Z bytes; false at the end or on failure, after which the reader
  // behaves as if the file ended there.
  bool Refill();
  // One system read appended to the buffer's bytes, at most `room` bytes;
  // its Ctrl-Z bytes are taken out. False at the end or on failure.
  bool ReadMore(std::size_t room);
  // Whether the line at `at` begins with `prefix` (which holds no CR); also
  // true when the buffer ends before that can be told.
  [[nodiscard]] bool MayBeginWith(std::size_t at, std::string_view prefix) const;

  // The first CR or LF from `from` on: its position, or `fill` when the
  // buffer holds none.
  [[nodiscard]] std::size_t FindLineEnd(std::size_t from);

  std::size_t bufferSize;
  platform::FileHandle file = platform::kNoFile;
  std::unique_ptr<char[]> buffer;  // bufferSize bytes, and 3 more for the byte order mark
  std::size_t position = 0;
  std::size_t fill = 0;
  static constexpr std::size_t kNotSearched = static_cast<std::size_t>(-1);
  std::size_t lfAhead = kNotSearched;  // the next LF at or after the last search, or `fill`
  bool ended = false;     // the physical end or a failed read was met
  // A line with a bare CR end was met at the start of a run: the file's lines
  // may well all end so, and looking for runs again at every line would cost
  // more than it saves. No more runs until the next refill.
  bool runsOff = false;
  // A line ending in a lone LF was met since the last refill: runs take such
  // lines too, and go out through the copy that adds their CRs. A file of
  // CR LF lines keeps the plain copy.
  bool loneLfRuns = false;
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
// copying them line by line (ReadLine, WriteLine). A run fills the write buffer at most once, so
// after a failed hand-over no more text goes out before the caller stops, as
// when each line is written and checked on its own. Copies nothing to a
// writer that hands over every line (a console or other device). False when
// nothing was copied: the next line is then read with ReadLine.
bool CopyPlainRun(LineReader& input, LineWriter& output, std::string_view prefix);

// The console: standard output, opened at its first use.
LineWriter& Console();
