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

// One reader and one writer for the whole process: they keep their buffers
// from one run to the next, as a long program would.
LineReader reader;
LineWriter writer;

std::vector<std::string> ReadAllLines(const std::string& path) {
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

void WriteAllLines(const std::string& path, const std::vector<std::string>& lines) {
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
                       std::vector<std::string>& prefixed) {
  reader.Open(in);
  writer.Create(out);
  FUZZ_CHECK(TakeIoError() == 0);
  std::string line;
  while (!reader.AtEnd()) {
    const std::string_view run = reader.ReadPlainRun(prefix);
    if (!run.empty()) {
      writer.Write(run);
      continue;
    }
    reader.ReadLine(line);
    if (line.compare(0, prefix.size(), prefix) == 0) prefixed.push_back(line);
    writer.WriteLine(line);
  }
  reader.Close();
  writer.Close();
  FUZZ_CHECK(TakeIoError() == 0);
  return ReadWholeFile(out);
}

bool IsCrLfFile(const std::string& bytes) {
  if (bytes.find('\x1a') != std::string::npos) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
  }
  return bytes.empty() || (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned char mode = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((mode & 1) != 0) {
    // Padding that ends a few bytes before the end of the first read buffer.
    const std::size_t room = (mode >> 1) % 8;
    bytes.insert(0, std::string(kReadBufferSize - room, 'p'));
  }
  const std::string in = ScratchFile("in.txt");
  const std::string out = ScratchFile("out.txt");
  WriteWholeFile(in, bytes);

  const std::vector<std::string> lines = ReadAllLines(in);
  FUZZ_CHECK(lines == ReferenceLines(bytes));

  WriteAllLines(out, lines);
  const std::string written = ReadWholeFile(out);
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  FUZZ_CHECK(written == expected);
  if (IsCrLfFile(bytes)) FUZZ_CHECK(written == bytes);

  // Re-splitting what was written gives the same lines.
  FUZZ_CHECK(ReadAllLines(out) == lines);

  // Copying in runs gives the same bytes, and hands every line that begins
  // with the prefix, and no other, to the caller.
  static constexpr std::string_view kPrefixes[] = {"[Event ", "[White ", "ab", "[E"};
  const std::string_view prefix = kPrefixes[(mode >> 4) % 4];
  std::vector<std::string> prefixed;
  FUZZ_CHECK(CopyInRuns(in, out, prefix, prefixed) == expected);
  std::vector<std::string> wantPrefixed;
  for (const std::string& line : lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) wantPrefixed.push_back(line);
  }
  FUZZ_CHECK(prefixed == wantPrefixed);
  return 0;
}
