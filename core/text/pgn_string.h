// pgn_string.h: values made valid PGN strings. Read left to right, a
// backslash and the byte after it are one escape pair; a double quote outside
// a pair would end the string, and a backslash as the last byte would escape
// the closing quote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace velmora {

// Whether `value` holds one of `kBytes`, eight bytes at a step: most values
// hold no quote or backslash and need no second look.
// Inline in every caller: it is the whole cost of most values.
template <char... kBytes>
[[gnu::always_inline]] inline bool HoldsAnyOf(std::string_view value) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  // Nonzero exactly when one of the eight bytes of x is zero.
  const auto anyZeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const auto holdsOne = [&](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return (anyZeroByte(word ^ (kOnes * static_cast<unsigned char>(kBytes))) | ...) != 0;
  };
  const std::size_t n = value.size();
  if (n < 8) {
    for (const char c : value) {
      if (((c == kBytes) || ...)) return true;
    }
    return false;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    if (holdsOne(value.data() + i)) return true;
  }
  return holdsOne(value.data() + n - 8);  // the last eight, overlapping the others
}

// Appends `value` to `out` as a valid PGN string: escape pairs as they are,
// a `"` outside a pair as `\"`, a backslash that is the last byte as `\\`.
// A value without `"` and `\` is appended unchanged.
void AppendPgnString(std::string& out, std::string_view value);

// Whether AppendPgnString writes `value` otherwise than it is: it holds a
// `"` outside an escape pair, or ends in a backslash that is no pair's.
[[nodiscard]] bool PgnStringChanges(std::string_view value);

// The length (2) of the escape pair `\"` or `\\` that `word` ends with, read
// left to right from the word's first byte, or 0.
[[nodiscard]] std::size_t EscapePairAtEnd(std::string_view word);

}  // namespace velmora
