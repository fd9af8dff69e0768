// pgn_string.cpp: escaping a rebuilt value so that PGN readers take it whole.
#include "core/text/pgn_string.h"

#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

constexpr char kQuote = '"';
constexpr char kBackslash = '\\';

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
  if (!HoldsAnyOf<kQuote, kBackslash>(value)) {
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

bool PgnStringChanges(std::string_view value) {
  if (!HoldsAnyOf<'"', '\\'>(value)) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '"') return true;
    if (value[i] == '\\' && ++i == value.size()) return true;  // else a pair
  }
  return false;
}

}  // namespace velmora
