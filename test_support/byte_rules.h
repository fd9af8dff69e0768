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
