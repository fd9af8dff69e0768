// byte_rules.h: byte rules of the programs written out plainly, byte by
// byte, for the unit and fuzz tests to hold the fast code against. Each rule
// is stated here once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Where a plain run may stop: the first k in [from, limit) that is a CR whose
// next byte before `limit` is no LF; a `first` after an LF (not at `from`)
// whose next byte is `second` or lies at `limit`; a `first` (not at `from`)
// after a byte other than LF (a tag may follow a result there); or, when
// lone LFs stop, an LF at `from` or after a byte other than CR.
inline std::size_t PlainRunStopByRule(std::string_view bytes, std::size_t from, std::size_t limit,
                                      char first, char second, bool loneLfStops) {
  for (std::size_t k = from; k < limit; ++k) {
    const char c = bytes[k];
    if (c == '\r') {
      if (k + 1 < limit && bytes[k + 1] != '\n') return k;
    } else if (c == '\n') {
      if (loneLfStops && (k == from || bytes[k - 1] != '\r')) return k;
    } else if (c == first && k > from && bytes[k - 1] == '\n' &&
               (k + 1 == limit || bytes[k + 1] == second)) {
      return k;
    } else if (c == first && k > from && bytes[k - 1] != '\n') {
      return k;
    }
  }
  return limit;
}

// The tally of whole lines (TallyPlainLines), line by line: {stop, LFs, CR
// LF pairs}. A line from `from` or after an LF stops the tally when it begins
// with '[' and then `letter` in either case or a byte from 0 to 32, or with a
// byte from 0 to 32 other than CR and LF, or when it holds a byte 0 or 128 to
// 255; a line without its LF before `limit` ends the tally at `limit`,
// uncounted.
struct LineTallyByRule {
  std::size_t stop = 0;
  std::size_t lfs = 0;
  std::size_t crLfs = 0;
};
inline LineTallyByRule TallyLinesByRule(std::string_view bytes, std::size_t from, std::size_t limit,
                                        char letter) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  LineTallyByRule tally;
  std::size_t start = from;
  while (start < limit) {
    const auto first = static_cast<unsigned char>(bytes[start]);
    const auto blank = [](unsigned char c) { return c <= 32 && c != '\r' && c != '\n'; };
    if (first == '[' && start + 1 < limit &&
        (lower(bytes[start + 1]) == lower(letter) ||
         static_cast<unsigned char>(bytes[start + 1]) <= 32)) {
      break;
    }
    if (blank(first)) break;
    std::size_t end = start;
    bool odd = false;
    while (end < limit && bytes[end] != '\n') {
      const auto c = static_cast<unsigned char>(bytes[end]);
      if (c == 0 || c >= 128) odd = true;
      ++end;
    }
    if (odd) break;
    if (end == limit) {
      start = limit;
      break;
    }
    ++tally.lfs;
    if (end > start && bytes[end - 1] == '\r') ++tally.crLfs;
    start = end + 1;
  }
  tally.stop = start;
  return tally;
}

// `text` with a CR put before every LF that has none right before it; the
// byte before the text is `before`.
inline std::string WithCrBeforeLoneLf(std::string_view text, char before = 0) {
  std::string out;
  for (const char c : text) {
    if (c == '\n' && before != '\r') out += '\r';
    out += c;
    before = c;
  }
  return out;
}

// Whether `value` may stand between the quotes of a tag line: read left to
// right, a backslash escapes the byte after it; a `"` not escaped would end
// the string, and a backslash with no byte after it would escape the closing
// quote.
inline bool IsPgnString(std::string_view value) {
  bool escaping = false;
  for (const char c : value) {
    if (escaping) {
      escaping = false;
    } else if (c == '\\') {
      escaping = true;
    } else if (c == '"') {
      return false;
    }
  }
  return !escaping;
}

}  // namespace velmora
