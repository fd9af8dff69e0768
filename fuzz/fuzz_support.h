// fuzz_support.h: what the fuzz targets share: a scratch directory, whole-file
// reads and writes, and the line rules written out plainly as a reference.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Stops the fuzzer with a finding when `condition` is false.
#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

// A directory of its own for the process, removed at exit.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    const char* shm = "/dev/shm";
    std::string pattern =
        (std::filesystem::is_directory(shm) ? std::filesystem::path(shm)
                                            : std::filesystem::temp_directory_path()) /
        "velmora-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchDir(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

inline std::string ScratchFile(const char* name) { return (ScratchDir() / name).string(); }

inline void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The lines of a file by the rules alone: Ctrl-Z or the physical end ends
// the file, CR ends a line, an LF right after a CR belongs to the line end,
// and a last line without a line end is still a line. When the file's first
// CR or LF byte is an LF, a lone LF ends a line too.
inline std::vector<std::string> ReferenceLines(std::string_view bytes) {
  const std::size_t ctrlZ = bytes.find('\x1a');
  if (ctrlZ != std::string_view::npos) bytes = bytes.substr(0, ctrlZ);
  const std::size_t firstEnd = bytes.find_first_of("\r\n");
  const char* const ends =
      firstEnd != std::string_view::npos && bytes[firstEnd] == '\n' ? "\r\n" : "\r";
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t cr = bytes.find_first_of(ends, at);
    if (cr == std::string_view::npos) {
      lines.emplace_back(bytes.substr(at));
      break;
    }
    lines.emplace_back(bytes.substr(at, cr - at));
    at = cr + 1;
    if (bytes[cr] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return lines;
}

// The code point of the `n`-byte UTF-8 sequence at `bytes` (2 to 4 bytes),
// or -1 when those bytes are no well-formed sequence: the lead and
// continuation bit patterns, the shortest form, no surrogate, at most U+10FFFF.
inline long ReferenceCodePoint(std::string_view bytes, std::size_t n) {
  if (bytes.size() < n) return -1;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  static constexpr unsigned char kLeadMask[] = {0, 0, 0xE0, 0xF0, 0xF8};
  static constexpr unsigned char kLeadBits[] = {0, 0, 0xC0, 0xE0, 0xF0};
  static constexpr long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if ((b(0) & kLeadMask[n]) != kLeadBits[n]) return -1;
  long code = b(0) & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return -1;
    code = (code << 6) | (b(i) & 0x3F);
  }
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  return code;
}

// How many bytes the last character of `word` takes: the well-formed UTF-8
// multi-byte sequence that ends it, or its last byte.
inline std::size_t ReferenceLastCharacterLength(std::string_view word) {
  for (std::size_t n = 2; n <= 4 && n <= word.size(); ++n) {
    if (ReferenceCodePoint(word.substr(word.size() - n), n) >= 0) return n;
  }
  return 1;
}

// Whether `text` is valid UTF-8 throughout.
inline bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 2;
    while (n <= 4 && ReferenceCodePoint(text.substr(i), n) < 0) ++n;
    if (n > 4) return false;
    i += n;
  }
  return true;
}

// TrimBlanks by the rule: bytes 0 to 32 go at both ends.
inline std::string ReferenceTrim(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= 32) ++first;
  std::size_t last = text.size();
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return std::string(text.substr(first, last - first));
}

// The words of a value by the rule: trim the rest, cut at its first space.
inline std::vector<std::string> ReferenceWords(std::string_view value) {
  std::vector<std::string> words;
  std::string rest(value);
  for (;;) {
    rest = ReferenceTrim(rest);
    if (rest.empty()) return words;
    const std::size_t space = rest.find(' ');
    if (space == std::string::npos) {
      words.push_back(rest);
      return words;
    }
    words.push_back(rest.substr(0, space));
    rest = rest.substr(space + 1);
  }
}

// The value of a tag line: after the first double quote, up to two bytes
// before the end; the head is what stands before that quote.
struct ReferenceSplit {
  std::string head;
  std::string value;
};
inline ReferenceSplit SplitByRule(std::string_view line) {
  const std::size_t quote = line.find('"');
  const std::size_t start = quote == std::string_view::npos ? 0 : quote + 1;
  ReferenceSplit split;
  split.head = std::string(line.substr(0, quote == std::string_view::npos ? 0 : quote));
  if (line.size() >= start + 2) split.value = std::string(line.substr(start, line.size() - start - 2));
  return split;
}
