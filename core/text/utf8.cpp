// utf8.cpp: whole UTF-8 characters at the edges of a byte string.
#include "core/text/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/base/utf8_sequence.h"

namespace velmora {

namespace {

// Every step-th code point from first to last is a capital.
struct CapitalRange {
  char32_t first;
  char32_t last;
  std::uint8_t step;
};

constexpr CapitalRange kCapitals[] = {
#include "core/text/unicode_capitals.inc"
};

// The code point of a well-formed sequence of `length` bytes.
char32_t CodePointOf(std::string_view sequence, std::size_t length) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t point = at(0) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (at(i) & 0x3F);
  return point;
}

}  // namespace

std::size_t Utf8SequenceAtEnd(std::string_view bytes) {
  for (std::size_t length = 2; length <= 4 && length <= bytes.size(); ++length) {
    if (Utf8SequenceAtStart(bytes.substr(bytes.size() - length)) == length) return length;
  }
  return 0;
}

std::string_view CutBeforeSplitSequence(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // A sequence that the cut splits begins in the last three bytes before it.
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    const std::size_t start = limit - back;
    if (Utf8SequenceAtStart(text.substr(start)) > back) return text.substr(0, start);
  }
  return text.substr(0, limit);
}

// Kept out of the Event rewriting, which asks only for lines of more than 50
// bytes: inlined there, it would change how the rest of it is compiled.
__attribute__((noinline)) std::size_t CharacterCount(std::string_view text) {
  // ASCII, eight bytes at a step, is a character a byte.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text.data() + i, 8);
    if ((eight & 0x8080808080808080u) != 0) break;
  }
  std::size_t count = i;
  while (i < text.size()) {
    ++count;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceAtStart(text.substr(i));
    i += length > 0 ? length : 1;
  }
  return count;
}

bool IsCapitalCodePoint(char32_t codePoint) {
  // The last range that begins at or before the code point.
  const auto after = std::upper_bound(
      std::begin(kCapitals), std::end(kCapitals), codePoint,
      [](char32_t point, const CapitalRange& range) { return point < range.first; });
  if (after == std::begin(kCapitals)) return false;
  const CapitalRange& range = *std::prev(after);
  return codePoint <= range.last && (codePoint - range.first) % range.step == 0;
}

std::size_t CapitalAtEnd(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const unsigned char last = static_cast<unsigned char>(bytes.back());
  if (last < 0x80) return last >= 'A' && last <= 'Z' ? 1 : 0;
  const std::size_t length = Utf8SequenceAtEnd(bytes);
  if (length == 0) return 0;
  return IsCapitalCodePoint(CodePointOf(bytes.substr(bytes.size() - length), length)) ? length : 0;
}

}  // namespace velmora
