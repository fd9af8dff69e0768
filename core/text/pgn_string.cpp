// pgn_string.cpp: escaping a rebuilt value so that PGN readers take it whole.
#include "core/text/pgn_string.h"

#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

constexpr char kQuote = '"';
constexpr char kBackslash = '\\';

// Whether `value` holds a quote or a backslash, eight bytes at a step: most
// values hold neither and go out as they are.
bool HoldsQuoteOrBackslash(std::string_view value) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  // Nonzero exactly when one of the eight bytes of x is zero.
  const auto anyZeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const auto holdsOne = [&](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return (anyZeroByte(word ^ (kOnes * static_cast<unsigned char>(kQuote))) |
            anyZeroByte(word ^ (kOnes * static_cast<unsigned char>(kBackslash)))) != 0;
  };
  const std::size_t n = value.size();
  if (n < 8) {
    for (const char c : value) {
      if (c == kQuote || c == kBackslash) return true;
    }
    return false;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    if (holdsOne(value.data() + i)) return true;
  }
  return holdsOne(value.data() + n - 8);  // the last eight, overlapping the others
}

// The first byte of `value` from `from` on that escaping must look at.
std::size_t NextSpecial(std::string_view value, std::size_t from) {
  while (from < value.size() && value[from] != kQuote && value[from] != kBackslash) ++from;
  return from;
}

__attribute__((noinline)) void AppendEscaping(std::string& out, std::string_view value) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = NextSpecial(value, from);
    out.append(value, from, at - from);
    if (at == value.size()) return;
    if (value[at] == kQuote) {
      out += "\\\"";
      from = at + 1;
    } else if (at + 1 < value.size()) {
      out.append(value, at, 2);  // a pair stays as it is
      from = at + 2;
    } else {
      out += "\\\\";
      from = at + 1;
    }
  }
}

}  // namespace

// Kept out of line: the callers' own code is what the compiler should inline.
__attribute__((noinline)) void AppendPgnString(std::string& out, std::string_view value) {
  if (!HoldsQuoteOrBackslash(value)) {
    out.append(value.data(), value.size());
    return;
  }
  AppendEscaping(out, value);
}

std::size_t EscapePairAtEnd(std::string_view word) {
  if (word.size() < 2 || (word.back() != kQuote && word.back() != kBackslash)) return 0;
  // The last byte is the second of a pair when an odd run of backslashes
  // stands right before it.
  std::size_t backslashes = 0;
  while (backslashes + 1 < word.size() && word[word.size() - 2 - backslashes] == kBackslash) {
    ++backslashes;
  }
  return backslashes % 2 == 1 ? 2 : 0;
}

}  // namespace velmora
