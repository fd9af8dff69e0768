// fuzz_support.h: what the fuzz targets share: the check that stops the
// fuzzer, a scratch file, and the rules of lines, byte order marks, joined
// files, characters, tag values and PGN strings written out plainly as a
// reference. Temporary folders and whole-file reads and writes come from
// test_support.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "test_support/byte_rules.h"
#include "test_support/test_files.h"

// Stops the fuzzer with a finding when `condition` is false.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace velmora {

// A file in a directory of the process's own, made at the first call and
// removed at exit: in memory (/dev/shm) where there is one, since every
// input writes and reads files.
inline std::string ScratchFile(const char* name) {
  static const TempDir dir(std::filesystem::is_directory("/dev/shm")
                               ? std::filesystem::path("/dev/shm")
                               : std::filesystem::temp_directory_path());
  return (dir.path() / name).string();
}

// The UTF-8 byte order mark, which the reader takes off a file's start when
// asked right after opening it.
inline constexpr std::string_view kReferenceMark = "\xEF\xBB\xBF";

// A file's text by the rules alone, its Ctrl-Z bytes settled: a run of
// Ctrl-Z bytes with a byte other than CR and LF on each side ends the line
// it stands in and becomes an LF here; every other Ctrl-Z byte is left out
// (so CR, Ctrl-Z, LF is one CR LF). A byte order mark that begins the file or
// a line counts as no byte: Ctrl-Z bytes right after it are left out, and a
// run right before one ends the line by the byte before the run alone. A line
// begins with one such mark at most; a second right after it is text. With
// `fileMark` (the reader takes the file's own mark), a mark right after the
// file's own is the first line's, and only a third one there is text.
inline std::string ReferenceText(std::string_view bytes, bool fileMark) {
  std::string text;
  bool lineStart = true;  // no byte of the line yet, its mark aside
  int marksAllowed = fileMark ? 2 : 1;
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\x1a') {
      std::size_t end = i;
      while (end < bytes.size() && bytes[end] == '\x1a') ++end;
      if (!lineStart && end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
        text += '\n';
        lineStart = true;
        marksAllowed = 1;
      }
      i = end;
    } else if (lineStart && marksAllowed > 0 && bytes.substr(i, 3) == kReferenceMark) {
      text += kReferenceMark;
      --marksAllowed;
      i += 3;
    } else {
      text += c;
      lineStart = c == '\r' || c == '\n';
      marksAllowed = lineStart ? 1 : 0;
      ++i;
    }
  }
  return text;
}

// Whether a file is UTF-16, which the programs refuse: it begins with a
// UTF-16 byte order mark, FF FE or FE FF, or its first eight bytes are four
// pairs of a byte other than NUL and a NUL (little-endian) or of a NUL and a
// byte other than NUL (big-endian); a shorter file is judged by its whole
// pairs, at least two. Judged on the text with its Ctrl-Z bytes settled, as
// every read gives it (so Ctrl-Z bytes at its start are left out).
inline bool ReferenceBeginsAsUtf16(std::string_view bytes) {
  const std::string text = ReferenceText(bytes, false);
  const std::string_view first = std::string_view(text).substr(0, 8);
  if (first.substr(0, 2) == "\xFF\xFE" || first.substr(0, 2) == "\xFE\xFF") return true;
  const std::size_t pairs = first.size() / 2;
  if (pairs < 2) return false;
  bool little = true;
  bool big = true;
  for (std::size_t i = 0; i < pairs; ++i) {
    little = little && first[2 * i] != '\0' && first[2 * i + 1] == '\0';
    big = big && first[2 * i] == '\0' && first[2 * i + 1] != '\0';
  }
  return little || big;
}

// Takes a byte order mark off the start of `text` (Ctrl-Z bytes settled);
// says whether there was one.
inline bool ReferenceTakeMark(std::string& text) {
  if (text.size() < 3 || text.compare(0, 3, kReferenceMark) != 0) return false;
  text.erase(0, 3);
  return true;
}

// The lines of a file's text (Ctrl-Z bytes settled) by the rules alone: CR
// LF, a lone CR and a lone LF each end a line; a last line without a line
// end is still a line. A byte order mark at a line's start stays in it.
inline std::vector<std::string> ReferenceLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes of a line not yet ended were seen
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// The lines that a database line as read falls into where files were joined
// without a line end (the line's byte order mark, if any, at its start). A
// game's result (1-0, 0-1, 1/2-1/2 or *) that stands at the line's start,
// after its mark, or right after a blank (bytes 0 to 32), and that `[` and a
// capital A to Z follow, at once or after blanks (space or tab), or a mark and
// these, ends the line after the result and its blanks: the mark, if any, and
// the tag begin the next line, which is cut the same way.
inline std::vector<std::string> ReferenceSplitJoins(std::string_view line) {
  static constexpr std::string_view kResults[] = {"1-0", "0-1", "1/2-1/2", "*"};
  std::vector<std::string> lines;
  std::size_t start = 0;  // where the current line begins, its mark included
  std::size_t textStart = line.substr(0, 3) == kReferenceMark ? 3 : 0;
  for (std::size_t at = textStart; at + 1 < line.size(); ++at) {
    if (line[at] != '[' || line[at + 1] < 'A' || line[at + 1] > 'Z') continue;
    std::size_t cut = at;  // where the first line ends, its blanks included
    if (cut - textStart >= 3 && line.substr(cut - 3, 3) == kReferenceMark) cut -= 3;
    std::size_t end = cut;  // where the result must end
    while (end > textStart && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    for (const std::string_view result : kResults) {
      if (end - textStart < result.size()) continue;
      const std::size_t first = end - result.size();
      if (line.substr(first, result.size()) != result) continue;
      if (first != textStart && static_cast<unsigned char>(line[first - 1]) > 32) continue;
      lines.emplace_back(line.substr(start, cut - start));
      start = cut;
      textStart = at;
      break;
    }
  }
  lines.emplace_back(line.substr(start));
  return lines;
}

// `value` made a valid PGN string by the rule: a backslash and the byte after
// it stay as they are, a `"` outside such a pair becomes \", and a backslash
// that is the last byte becomes \\.
inline std::string ReferencePgnString(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      out += value.substr(i, 2);
      ++i;
    } else if (value[i] == '\\' || value[i] == '"') {
      out += '\\';
      out += value[i];
    } else {
      out += value[i];
    }
  }
  return out;
}

// Where the parts of a tag line lie by the rule, written out plainly: the
// first quote with only blanks between it and the prefix, then the first
// quote after it that is outside an escape pair (a backslash and the byte
// after it, paired from the opening quote on) and that a `]` follows with
// only blanks between; the tail begins after that `]`. `found` is false for
// a line that begins with the prefix and is no tag line.
struct ReferenceShape {
  bool found = false;
  std::size_t openQuote = 0;
  std::size_t closeQuote = 0;
  std::size_t tailStart = 0;

  // Whether the parts of `shape` (the programs' TagShape) lie where these do.
  template <typename Shape>
  [[nodiscard]] bool SameParts(const Shape& shape) const {
    return shape.openQuote == openQuote && shape.closeQuote == closeQuote &&
           shape.tailStart == tailStart;
  }
};
inline ReferenceShape ReferenceTagShape(std::string_view line, std::size_t prefixLength) {
  ReferenceShape shape;
  const std::size_t open = line.find('"');
  if (open == std::string_view::npos || open < prefixLength) return shape;
  for (std::size_t i = prefixLength; i < open; ++i) {
    if (static_cast<unsigned char>(line[i]) > 32) return shape;
  }
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;  // the byte after it belongs to the pair
      continue;
    }
    if (line[i] != '"') continue;
    std::size_t j = i + 1;
    while (j < line.size() && static_cast<unsigned char>(line[j]) <= 32) ++j;
    if (j < line.size() && line[j] == ']') {
      shape.found = true;
      shape.openQuote = open;
      shape.closeQuote = i;
      shape.tailStart = j + 1;
      return shape;
    }
  }
  return shape;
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
// multi-byte sequence that ends it; the escape pair \" or \\ that ends it,
// pairs read from the word's first byte on; or its last byte.
inline std::size_t ReferenceLastCharacterLength(std::string_view word) {
  for (std::size_t n = 2; n <= 4 && n <= word.size(); ++n) {
    if (ReferenceCodePoint(word.substr(word.size() - n), n) >= 0) return n;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '\\' || i + 1 == word.size()) continue;
    // A pair: the backslash and the byte after it.
    if (i + 2 == word.size() && (word[i + 1] == '"' || word[i + 1] == '\\')) return 2;
    ++i;
  }
  return 1;
}

// The characters of `text`: a well-formed UTF-8 multi-byte sequence is one,
// every other byte one.
inline std::size_t ReferenceCharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    std::size_t n = 2;
    while (n <= 4 && ReferenceCodePoint(text.substr(i), n) < 0) ++n;
    i += n <= 4 ? n : 1;
  }
  return count;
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
// before the end; the head is what stands before that quote. A rebuilt line
// is taken apart so too, to look at the value as written.
struct ReferenceSplit {
  std::string head;
  std::string value;
};
inline ReferenceSplit SplitByRule(std::string_view line) {
  const std::size_t quote = line.find('"');
  const std::size_t start = quote == std::string_view::npos ? 0 : quote + 1;
  ReferenceSplit split;
  split.head = std::string(line.substr(0, quote == std::string_view::npos ? 0 : quote));
  if (line.size() >= start + 2)
    split.value = std::string(line.substr(start, line.size() - start - 2));
  return split;
}

}  // namespace velmora
