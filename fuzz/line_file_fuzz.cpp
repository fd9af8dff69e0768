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
  return 0;
}
