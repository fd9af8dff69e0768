// line_file_fuzz.cpp: LineReader and LineWriter on arbitrary bytes. The lines
// read must be the lines of the rules; written back they must read as the
// same lines again; a CR LF file without Ctrl-Z must come back byte for byte.
// The first byte can move the data onto the end of the read buffer, so that
// CR, LF and Ctrl-Z meet a refill.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "line_file.h"

namespace {

std::vector<std::string> ReadAllLines(const std::string& path, std::size_t readSize) {
  LineReader reader(readSize);
  reader.Open(path);
  FUZZ_CHECK(TakeIoError() == 0);
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    lines.push_back(line);
  }
  // AtEnd stays true, and a further ReadLine gives nothing.
  FUZZ_CHECK(reader.AtEnd());
  reader.ReadLine(line);
  FUZZ_CHECK(line.empty());
  reader.Close();
  FUZZ_CHECK(TakeIoError() == 0);
  return lines;
}

void WriteAllLines(const std::string& path, const std::vector<std::string>& lines,
                   std::size_t writeSize) {
  LineWriter writer(writeSize);
  writer.Create(path);
  FUZZ_CHECK(TakeIoError() == 0);
  for (const std::string& line : lines) writer.WriteLine(line);
  writer.Close();
  FUZZ_CHECK(TakeIoError() == 0);
}

// Copies the file as the run driver does: runs of lines that do not begin
// with `prefix` straight from the read buffer, every other line on its own.
// Gives the bytes written and collects the lines that begin with `prefix`.
std::string CopyInRuns(const std::string& in, const std::string& out, std::string_view prefix,
                       std::size_t readSize, std::size_t writeSize,
                       std::vector<std::string>& prefixed) {
  LineReader reader(readSize);
  LineWriter writer(writeSize);
  reader.Open(in);
  writer.Create(out);
  FUZZ_CHECK(TakeIoError() == 0);
  std::string line;
  while (!reader.AtEnd()) {
    if (CopyPlainRun(reader, writer, prefix)) continue;
    reader.ReadLine(line);
    if (line.compare(0, prefix.size(), prefix) == 0) prefixed.push_back(line);
    writer.WriteLine(line);
  }
  reader.Close();
  writer.Close();
  FUZZ_CHECK(TakeIoError() == 0);
  return ReadWholeFile(out);
}

// A file of CR LF lines, each one read as written: its first line end is
// a CR LF, so a lone LF later on is a byte of its line.
bool IsCrLfFile(const std::string& bytes) {
  if (bytes.find('\x1a') != std::string::npos) return false;
  const std::size_t firstEnd = bytes.find_first_of("\r\n");
  if (firstEnd != std::string::npos && bytes[firstEnd] == '\n') return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
  }
  return bytes.empty() || (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0);
}

// A file of lines that each end in a lone LF.
bool IsLfFile(const std::string& bytes) {
  return bytes.find_first_of(std::string("\r\x1a", 2)) == std::string::npos && !bytes.empty() &&
         bytes.back() == '\n';
}

// The bytes with every LF made CR LF.
std::string WithCrLf(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned char mode = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // Buffers of 1 to 31 bytes; a low half of 0 chooses the programs' own.
  const bool ownSizes = (mode & 0x0F) == 0;
  const std::size_t readSize = ownSizes ? kReadBufferSize : 1 + (mode & 0x0F) * 2 - 2;
  const std::size_t writeSize = ownSizes ? kWriteBufferSize : 1 + (mode >> 4) * 2;
  const std::string in = ScratchFile("in.txt");
  const std::string out = ScratchFile("out.txt");
  WriteWholeFile(in, bytes);

  const std::vector<std::string> lines = ReadAllLines(in, readSize);
  FUZZ_CHECK(lines == ReferenceLines(bytes));

  WriteAllLines(out, lines, writeSize);
  const std::string written = ReadWholeFile(out);
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  FUZZ_CHECK(written == expected);
  if (IsCrLfFile(bytes)) FUZZ_CHECK(written == bytes);
  if (IsLfFile(bytes)) FUZZ_CHECK(written == WithCrLf(bytes));

  // Re-splitting what was written gives the same lines.
  FUZZ_CHECK(ReadAllLines(out, readSize) == lines);

  // Copying in runs gives the same bytes, and hands every line that begins
  // with the prefix, and no other, to the caller.
  static constexpr std::string_view kPrefixes[] = {"[Event ", "[White ", "ab", "[E"};
  const std::string_view prefix = kPrefixes[bytes.size() % 4];
  std::vector<std::string> prefixed;
  FUZZ_CHECK(CopyInRuns(in, out, prefix, readSize, writeSize, prefixed) == expected);
  std::vector<std::string> wantPrefixed;
  for (const std::string& line : lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) wantPrefixed.push_back(line);
  }
  FUZZ_CHECK(prefixed == wantPrefixed);
  return 0;
}
