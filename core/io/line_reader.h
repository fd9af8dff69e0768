// line_reader.h: line text files read over raw system files. CR LF, a lone
// CR and a lone LF each end a line, and so does a run of Ctrl-Z bytes between
// two bytes of text (where two DOS files were joined); other Ctrl-Z bytes are
// left out, and the physical end ends the file. A database reader also ends a
// line after a result that a tag follows at once (files joined without a
// line end, SplitJoinedFiles). Failures are recorded in the run's IoStatus;
// nothing is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/file_handle.h"
#include "core/io/io_status.h"

namespace velmora {

// The programs' read buffer size; tests pass small ones to meet the refill
// boundaries in small inputs.
inline constexpr std::size_t kReadBufferSize = 256 * 1024;
inline constexpr unsigned char kCtrlZ = 26;

// A run of whole lines from the read buffer (ReadPlainRun).
struct PlainRun {
  std::string_view bytes;
  // Some of its lines end in a lone LF, which must go out as CR LF
  // (LineWriter::WriteEndingInCrLf); otherwise every line ends in CR LF.
  bool hasLoneLf = false;
  // Asked for (ReadPlainRun's `tagLine`): the line that stopped the run when
  // it begins with the prefix and lies whole in the buffer, up to its CR LF
  // or lone LF, and holds no other CR and no `[` after its first byte (so
  // that no tag joined to a result begins in it): the line that ReadLine
  // would give. Not taken until TakeTagLine; empty when there is none.
  std::string_view tagLine;
  // The judge given to ReadPlainRun was told of tagLine already.
  bool tagLineJudged = false;
};

// Told by ReadPlainRun of each tag line it comes to (PlainRun::tagLine), in
// file order, for a run that lets unchanged tag lines stay in it.
class TagLineJudge {
 public:
  virtual ~TagLineJudge() = default;
  // True when `line` goes out as it stands, so that the run takes it, with
  // its line end, and goes on; false when the run ends before it, which is
  // then its tagLine (tagLineJudged).
  virtual bool Keeps(std::string_view line) = 0;
};

// How the line ReadLine gave last ended.
enum class LineEnd {
  kCrLf,
  kCr,
  kLf,      // a lone LF, or a Ctrl-Z run that ended the line
  kJoined,  // a tag joined to a result begins the next line
  kNone,    // the file's end
};

// The bytes a line end takes among the bytes ReadLine gives.
constexpr std::size_t LineEndLength(LineEnd end) {
  return end == LineEnd::kCrLf ? 2 : end == LineEnd::kCr || end == LineEnd::kLf ? 1 : 0;
}

// Told by a reader what it takes out of the file, for a mode that reports
// it (the check); a run gives its reader none. Offsets count the bytes that
// ReadLine and ReadPlainRun give, line ends included, from the buffer's first
// byte.
class ReadObserver {
 public:
  virtual ~ReadObserver() = default;
  // The buffer's first `count` bytes are gone: later offsets count from the
  // byte after them.
  virtual void BufferMoved(std::size_t count) = 0;
  // A run of Ctrl-Z bytes was taken out before the byte at `offset`; one
  // that ended a line became the LF at `offset`. A run left out that goes
  // on into the next read may be told once for each read, at one place.
  virtual void CtrlZRunTakenOut(std::size_t offset, bool endsLine) = 0;
};

// The UTF-8 byte order mark that Windows editors put at a file's start.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A mark and a tag's bracket: how a file saved by a Windows editor begins
// where it was joined to a result without a line end.
inline constexpr std::string_view kMarkedTagLead = "\xEF\xBB\xBF[";

// Whether the file at `path` holds, somewhere, UTF-8 text (`utf8`: a
// well-formed sequence of two to four bytes other than a byte order mark) or
// text of a one-byte code page (a byte of 128 or more in no such sequence).
// Reads the file apart from any reader, up to the first such bytes; false
// when it cannot be read.
[[nodiscard]] bool FileHoldsText(const std::string& path, bool utf8);

class LineReader {
 public:
  explicit LineReader(IoStatus& status, std::size_t bufferSize = kReadBufferSize)
      : status(status), bufferSize(bufferSize) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the database at `path`. On Windows a character device fails to
  // open, with the code of a missing file: there a DOS device name (NUL, AUX,
  // COM1, ...) names its device in every folder and with every extension, and
  // would be read as an empty database or keep the run waiting for ever.
  void Open(const std::string& path);
  // Opens `path` as Open does, but reads a character device on Windows too:
  // for evfix.txt, whose fixed name is no device name, so that it reaches a
  // device only through a link made to one, which is read as on Linux.
  void OpenAllowingDevices(const std::string& path);
  // From now on a game's result that a tag follows at once ends the line
  // (JoinLeadBefore): for the database, not for evfix.txt.
  void SplitJoinedFiles() { splitsJoins = true; }
  // From now on `observer` is told what the reader takes out of the file;
  // given before the first read, it sees it all.
  void Watch(ReadObserver& observer) { this->observer = &observer; }
  // Right after Open: whether the file is UTF-16: it begins with a UTF-16
  // byte order mark (FF FE or FE FF), or its first eight bytes are four
  // pairs of a byte other than NUL and a NUL (little-endian) or of a NUL and
  // a byte other than NUL (big-endian); a shorter file is judged by its whole
  // pairs, at least two. Ctrl-Z bytes at its start are left out, as every
  // read leaves them. Reads what it needs to tell, consuming nothing.
  [[nodiscard]] bool BeginsAsUtf16();
  // Right after Open: takes a UTF-8 byte order mark off the file's start and
  // tells whether there was one. Reads what it needs to tell, never more
  // than three bytes past the buffer's size.
  [[nodiscard]] bool TakeByteOrderMark();
  // True when there is no next byte; consumes nothing, but may refill the
  // buffer.
  [[nodiscard]] bool AtEnd();
  // Every byte up to the next CR, LF or physical end, Ctrl-Z bytes left out;
  // consumes the line end (a CR with an LF right after it counts as one).
  // With SplitJoinedFiles, the line may also end right after a result that
  // a tag follows; the tag begins the next line. Gives how the line ended.
  LineEnd ReadLine(std::string& line);
  // Right after ReadLine: takes a UTF-8 byte order mark off the start of the
  // line it gave (files saved by Windows editors and joined) and tells
  // whether there was one; one mark only. A second mark right after the
  // file's own (TakeByteOrderMark: an empty file saved so, joined in front)
  // is the first line's.
  [[nodiscard]] bool TakeLineMark(std::string& line) {
    if (line.empty() || line[0] != kByteOrderMark[0] || !line.starts_with(kByteOrderMark)) {
      return false;
    }
    line.erase(0, kByteOrderMark.size());
    return true;
  }
  // The whole lines from the read buffer up to the first line that begins
  // with `prefix`, ends in a bare CR, holds a tag joined to a result (found
  // at the prefix's first byte inside a line: a tag prefix begins with `[`,
  // as every PGN tag does), or does not lie wholly in the buffer;
  // while the buffer's runs are plain copies, also up to the first line that
  // ends in a lone LF, from which on they take such lines (hasLoneLf).
  // Written out with every lone LF made CR LF, the run takes at most `room`
  // bytes and gives the bytes that ReadLine and WriteLine would give line by
  // line. Empty when the next line is such a line or `prefix` is shorter
  // than two bytes. A prefix that holds a line end only stops runs early.
  // Never reads the file; the view is valid until the next call on the
  // reader.
  // With `tagLine`, also gives the line that stopped the run when it begins
  // with the prefix (PlainRun::tagLine). With a `judge` too, the run takes
  // the tag lines that the judge keeps and goes on past them, as long as
  // each ends, written out, before `keepRoom` bytes of the run (so that the
  // hand-over that writing the run may cause comes after every tag line it
  // took, as when each goes on its own) and ends in CR LF or the run's lone
  // LFs get CRs anyway.
  [[nodiscard]] PlainRun ReadPlainRun(std::string_view prefix, std::size_t room,
                                      bool tagLine = false, TagLineJudge* judge = nullptr,
                                      std::size_t keepRoom = 0);
  // Right after a ReadPlainRun that gave a tag line: takes it and its line
  // end, as ReadLine would have, and gives both, as they stand in the buffer.
  std::string_view TakeTagLine() {
    const std::size_t at = position;
    position = tagLineNext;
    return std::string_view(buffer.get() + at, tagLineNext - at);
  }
  // Whether the buffer holds bytes not read yet: if not, the next read
  // refills it, and views of it end.
  [[nodiscard]] bool HasBufferedBytes() const { return position < fill; }
  void Close();

  [[nodiscard]] bool IsOpen() const { return file != kNoFile; }
  // Whether `path` names the file this reader reads, by any name or link
  // (then a run cannot create it); false when it is not open.
  [[nodiscard]] bool Reads(const std::string& path) const;
  // Whether a read or an earlier operation of the run left an error pending.
  [[nodiscard]] bool HasFailed() const { return status.PendingIoError() != 0; }

 private:
  // Takes over `handle`, which an open gave with `code` (0 or the system's
  // error code, then recorded).
  void Begin(int code, FileHandle handle);
  // One system read into the empty buffer, repeated while it brings only
  // Ctrl-Z bytes; false at the end or on failure, after which the reader
  // behaves as if the file ended there.
  bool Refill();
  // One system read appended to the buffer's bytes, at most `room` bytes;
  // its Ctrl-Z bytes are taken out or made line ends (TakeOutCtrlZ). False at
  // the end or on failure.
  bool ReadMore(std::size_t room);
  // Takes the Ctrl-Z bytes out of the `size` bytes just read at `at` (`fill`
  // or, after a run that may end a line, one byte past it) and moves the rest
  // to `fill`: a run with a byte of text on each side becomes an LF, every
  // other run goes. Gives the new fill.
  [[nodiscard]] std::size_t TakeOutCtrlZ(std::size_t at, std::size_t size);
  // The start of the first line from `from` (a line's start) on that begins
  // with a byte order mark's first byte, or a place where a mark and a `[`
  // follow a result (files joined), or `fill`: plain runs stop before its
  // line, so that the driver judges the line after its mark.
  [[nodiscard]] std::size_t NextMarkedLine(std::size_t from) const;
  // Whether the line at `at` begins with `prefix` (which holds no CR); also
  // true when the buffer ends before that can be told.
  [[nodiscard]] bool MayBeginWith(std::size_t at, std::string_view prefix) const;

  // The tag line at `at`, a line start where MayBeginWith(at, prefix) holds,
  // as ReadPlainRun gives it, its line end's next byte in tagLineNext; empty
  // when the line is no such line.
  [[nodiscard]] std::string_view TagLineAt(std::size_t at, std::string_view prefix);

  // The first CR or LF from `from` on: its position, or `fill` when the
  // buffer holds none.
  [[nodiscard]] std::size_t FindLineEnd(std::size_t from);

  // Where the line that `line` begins and that goes on at `from` ends
  // before `end` because a tag follows a result (the position of the tag or
  // of the mark before it), or kNoJoin. A `[` whose next byte lies past the
  // buffer is left to KeptForJoin.
  [[nodiscard]] std::size_t FindJoin(const std::string& line, std::size_t from,
                                     std::size_t end) const;
  // Whether a plain run must stop at the `[` at `at`, in the line that
  // begins at `lineFrom` or earlier: it may begin a tag joined to a result.
  [[nodiscard]] bool MayBeJoinedTag(std::size_t lineFrom, std::size_t at) const;
  // How many of the last bytes of the buffer, from `from` on, may begin a
  // tag joined to a result (`[`, a mark or part of one, a mark and `[`):
  // ReadLine keeps them for the next read to tell.
  [[nodiscard]] std::size_t KeptForJoin(std::size_t from) const;
  // Moves the last `keep` bytes to the buffer's start and reads behind them.
  bool RefillKeeping(std::size_t keep);

  // What this reader has kept of the line it is in, up to four bytes: enough
  // to tell whether a Ctrl-Z run there has text before it.
  struct FirstBytesOfLine {
    // Two marks and a byte: the file's first line may begin with the file's
    // own mark and a mark of its own.
    static constexpr std::size_t kSeen = 7;
    std::size_t kept = 0;  // bytes kept since the last line end, at most kSeen
    char head[kSeen] = {};
    bool firstLine = true;  // no line end met yet
    // The line goes on with `size` more bytes.
    void Extend(const char* bytes, std::size_t size);
    // Whether the line holds a byte other than the byte order marks at its
    // start: one, or on the file's first line two.
    [[nodiscard]] bool HasText() const;
  };
  // Past bufferSize: room for the byte order mark's test, for the line end
  // of a Ctrl-Z run met at a read's end, and for the bytes kept for a join.
  // Past bufferSize: room for the bytes the UTF-16 test reads, for the line
  // end of a Ctrl-Z run met at a read's end, and for the bytes kept for a
  // join.
  static constexpr std::size_t kUtf16Test = 8;
  static constexpr std::size_t kBufferSpare = kUtf16Test + 1 + 4;

  IoStatus& status;
  std::size_t bufferSize;
  FileHandle file = kNoFile;
  std::unique_ptr<char[]> buffer;  // bufferSize bytes, and 3 more for the byte order mark
  std::size_t position = 0;
  std::size_t fill = 0;
  static constexpr std::size_t kNotSearched = static_cast<std::size_t>(-1);
  std::size_t lfAhead = kNotSearched;    // the next LF at or after the last search, or `fill`
  std::size_t markAhead = kNotSearched;  // NextMarkedLine at the last search
  FirstBytesOfLine firstBytesOfLine;     // of the line the last kept byte is in
  std::size_t tagLineNext = 0;           // where the tag line ReadPlainRun gave ends
  // The last read ended in a Ctrl-Z run with text before it: the next byte
  // read tells whether it ends the line.
  bool ctrlZAhead = false;
  bool ended = false;                // the physical end or a failed read was met
  ReadObserver* observer = nullptr;  // Watch
  bool splitsJoins = false;          // SplitJoinedFiles
  // A line with a bare CR end was met at the start of a run: the file's lines
  // may well all end so, and looking for runs again at every line would cost
  // more than it saves. No more runs until the next refill.
  bool plainRunsOff = false;
  // A line ending in a lone LF was met since the last refill: runs take such
  // lines too, and go out through the copy that adds their CRs. A file of
  // CR LF lines keeps the plain copy.
  bool loneLfPlainRuns = false;
};

}  // namespace velmora
