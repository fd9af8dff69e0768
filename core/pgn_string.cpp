// pgn_string.cpp: escaping a rebuilt value so that PGN readers take it whole.
#include "pgn_string.h"

namespace {

constexpr char kQuote = '"';
constexpr char kBackslash = '\\';

// The first byte of `value` from `from` on that escaping must look at.
std::size_t NextSpecial(std::string_view value, std::size_t from) {
  while (from < value.size() && value[from] != kQuote && value[from] != kBackslash) ++from;
  return from;
}

}  // namespace

void AppendPgnString(std::string& out, std::string_view value) {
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

bool IsPgnString(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == kQuote) return false;
    if (value[i] == kBackslash) {
      if (i + 1 == value.size()) return false;
      ++i;
    }
  }
  return true;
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
