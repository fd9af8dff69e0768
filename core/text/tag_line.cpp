// tag_line.cpp: the tag line's shape, splitting it into head and value, the
// word walk, and rebuilding the line.
#include "core/text/tag_line.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/pgn_string.h"

namespace velmora {

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(static_cast<unsigned char>(text[first]))) ++first;
  std::size_t last = text.size();
  while (last > first && IsBlank(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

namespace {

// Marks the spaces among the value's bytes from `at` on, bit i of `bits`
// for byte at + i; they lie in one word of marks (at % 64 plus the bits'
// width is at most 64).
inline void MarkSpaces(std::uint64_t* spaces, std::size_t at, std::uint64_t bits) {
  if (at % 64 == 0) spaces[at / 64] = 0;
  spaces[at / 64] |= bits << (at % 64);
}

}  // namespace

bool UsualWords::Take(std::string_view value) {
  const std::size_t size = value.size();
  CopyShort(padded, value.data(), size);
  std::memset(padded + size, ' ', 32);
  // The steps end with the one that holds the byte after the value.
  const std::size_t end = (size / 16 + 1) * 16;
#if defined(__SSE2__)
  for (std::size_t i = 0; i < end; i += 16) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(padded + i));
    // 32 to 126, a signed compare: the bytes of 128 and more are below 0.
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(31)), _mm_cmplt_epi8(v, _mm_set1_epi8(127)));
    const __m128i quoteOrBackslash =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    if ((static_cast<unsigned>(_mm_movemask_epi8(printable)) ^ 0xFFFFu) != 0 ||
        _mm_movemask_epi8(quoteOrBackslash) != 0) {
      return false;
    }
    MarkSpaces(spaces, i,
               static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))));
  }
#else
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(padded[i]);
    if (!kUsualValueBytes[c]) return false;
    MarkSpaces(spaces, i, std::uint64_t{c == ' '});
  }
#endif
  // What lies past the value in its word of marks counts as spaces.
  lastWord = size / 64;
  pastValue = ~std::uint64_t{0} << (size % 64);
  spaces[lastWord] |= pastValue;
  return true;
}

void SplitTagLine(std::string& line, WordCursor& cursor) {
  const std::size_t quote = line.find('"');
  // With no quote the value starts at the line's first byte and the head is
  // empty; otherwise it starts after the quote and the head is before it.
  const std::size_t valueStart = quote == std::string::npos ? 0 : quote + 1;
  const std::size_t headLength = quote == std::string::npos ? 0 : quote;
  const std::size_t valueLength = line.size() >= valueStart + 2 ? line.size() - valueStart - 2 : 0;
  cursor.text.swap(line);
  cursor.text.resize(valueStart + valueLength);
  cursor.start = valueStart;
  // The head is a few bytes; an append into the line's own room copies
  // them without the general replace.
  line.clear();
  line.append(cursor.text.data(), headLength);
}

bool NextWord(WordCursor& cursor, std::string_view& word) {
  const char* const text = cursor.text.data();
  std::size_t end = cursor.text.size();
  std::size_t first = cursor.start;
  while (first < end && IsBlank(static_cast<unsigned char>(text[first]))) ++first;
  if (first == end) {
    cursor.start = end;
    return false;
  }
  // Dropping the trailing blanks for good keeps a long value's walk linear;
  // shrinking never moves the text, so earlier words stay valid.
  if (IsBlank(static_cast<unsigned char>(text[end - 1]))) {
    while (IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
    cursor.text.resize(end);
  }
  // Words are short: a plain loop finds the space sooner than a library call.
  std::size_t space = first + 1;
  while (space < end && text[space] != ' ') ++space;
  word = std::string_view(text + first, space - first);
  cursor.start = space < end ? space + 1 : end;
  return true;
}

void RebuildTagLine(std::string& line, std::string_view value) {
  line.reserve(line.size() + value.size() + 3);
  line += '"';
  AppendPgnString(line, value);
  line += "\"]";
}

bool FindTagShape(std::string_view line, std::size_t prefixLength, TagShape& shape) {
  const std::size_t size = line.size();
  const char* const bytes = line.data();
  std::size_t open = prefixLength;
  while (open < size && bytes[open] != '"') {
    if (!IsBlank(static_cast<unsigned char>(bytes[open]))) return false;
    ++open;
  }
  if (open == size) return false;
  // Most tag lines end in their closing quote and bracket, with no quote
  // between and no backslash right before it: one look at eight bytes a step
  // tells. (Elsewhere a backslash matters only before a quote.)
  if (size >= open + 3 && bytes[size - 1] == ']' && bytes[size - 2] == '"' &&
      bytes[size - 3] != '\\' && !HoldsAnyOf<'"'>(line.substr(open + 1, size - open - 3))) {
    shape = {.openQuote = open, .closeQuote = size - 2, .tailStart = size};
    return true;
  }
  // The quotes after the first, found by a library search: values seldom hold
  // one, so the first found is mostly the closing one. A quote that an odd
  // run of backslashes stands before is the second byte of an escape pair;
  // one that no bracket follows is a lone quote inside the value.
  for (std::size_t from = open + 1; from < size;) {
    const void* found = std::memchr(bytes + from, '"', size - from);
    if (found == nullptr) return false;
    const std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    from = quote + 1;
    std::size_t backslashes = 0;
    while (quote - backslashes > open + 1 && bytes[quote - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 1) continue;
    std::size_t bracket = quote + 1;
    while (bracket < size && IsBlank(static_cast<unsigned char>(bytes[bracket]))) ++bracket;
    if (bracket < size && bytes[bracket] == ']') {
      shape = {.openQuote = open, .closeQuote = quote, .tailStart = bracket + 1};
      return true;
    }
  }
  return false;
}

void SetTailAside(std::string& line, const TagShape& shape, std::string& tail) {
  tail.assign(line, shape.tailStart);
  line.resize(shape.closeQuote + 1);
  line += ']';
}

}  // namespace velmora
