// event_rewrite.cpp: classifying the words of an Event value, looking up its
// source and composing the new value.
#include "evfix/event_rewrite.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/pgn_string.h"
#include "core/text/utf8.h"

namespace velmora {

namespace {

// What the classification needs to know of a word's markers.
struct WordMarkers {
  bool award = false;    // ".c", ".p" or ".hm" occurs
  bool remark = false;   // "{" or "@" occurs
  std::size_t hash = 0;  // 1-based position of the first "#", 0 when absent
  std::size_t dash = 0;  // 1-based position of the first "-", 0 when absent
};

// All markers of `word` in one pass. Positions are exact, so a marker
// anywhere in a long word still counts.
WordMarkers FindMarkers(std::string_view word) {
  WordMarkers markers;
  const std::size_t n = word.size();
  for (std::size_t i = 0; i < n; ++i) {
    switch (word[i]) {
      case '{':
      case '@':
        markers.remark = true;
        break;
      case '#':
        if (markers.hash == 0) markers.hash = i + 1;
        break;
      case '-':
        if (markers.dash == 0) markers.dash = i + 1;
        break;
      case '.':
        if (i + 1 < n && (word[i + 1] == 'c' || word[i + 1] == 'p' ||
                          (word[i + 1] == 'h' && i + 2 < n && word[i + 2] == 'm'))) {
          markers.award = true;
        }
        break;
      default:
        break;
    }
  }
  return markers;
}

// The head of the word that `text` begins with, the part a lookup of its
// source most often reads: up to its first space, "#" or "-", and at most
// one byte longer than an abbreviation (a longer head is no abbreviation).
std::string_view FirstWordHead(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && end <= kMaxAbbreviationLength && text[end] != ' ' &&
         text[end] != '#' && text[end] != '-') {
    ++end;
  }
  return text.substr(0, end);
}

EventWordRole RoleOfMarkers(const WordMarkers& markers) {
  // The split point is the sum of both marker positions: with both markers
  // present it lies after both, possibly beyond the word.
  const std::size_t split = markers.hash + markers.dash;
  return {.namesSource = !markers.remark && (split != 0 || !markers.award),
          .award = !markers.remark && markers.award,
          .remark = markers.remark,
          .split = split};
}

// The markers of a usual value of fewer than 64 bytes, bit i for byte i, as
// FindMarkers finds them in each word: spaces, "{" and "@", "#", "-", and
// the "." of ".c", ".p" and ".hm".
struct ValueMarks {
  std::uint64_t spaces = 0;
  std::uint64_t remark = 0;
  std::uint64_t hash = 0;
  std::uint64_t dash = 0;
  std::uint64_t award = 0;
};

// Marks the `size` bytes at `text`, which 32 spaces follow; false when one
// of them is no usual byte (kUsualValueBytes). Steps of 16 bytes where the
// processor has SSE2; marks past the value are never read.
bool MarkValue(const char* text, std::size_t size, ValueMarks& marks) {
#if defined(__SSE2__)
  const auto bits = [](__m128i found) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)));
  };
  const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  for (std::size_t i = 0; i < size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 2));
    // 32 to 126, a signed compare: the bytes of 128 and more are below 0.
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(31)), _mm_cmplt_epi8(v, _mm_set1_epi8(127)));
    const __m128i bad = _mm_or_si128(_mm_xor_si128(printable, _mm_set1_epi8(-1)),
                                     _mm_or_si128(is(v, '"'), is(v, '\\')));
    if (_mm_movemask_epi8(bad) != 0) {
      // Past the value stand spaces: a bad byte lies in it.
      return false;
    }
    const __m128i awardLetter = _mm_or_si128(_mm_or_si128(is(next, 'c'), is(next, 'p')),
                                             _mm_and_si128(is(next, 'h'), is(after, 'm')));
    marks.spaces |= bits(is(v, ' ')) << i;
    marks.remark |= bits(_mm_or_si128(is(v, '{'), is(v, '@'))) << i;
    marks.hash |= bits(is(v, '#')) << i;
    marks.dash |= bits(is(v, '-')) << i;
    marks.award |= bits(_mm_and_si128(is(v, '.'), awardLetter)) << i;
  }
#else
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (!kUsualValueBytes[static_cast<unsigned char>(c)]) return false;
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c == ' ') marks.spaces |= bit;
    if (c == '{' || c == '@') marks.remark |= bit;
    if (c == '#') marks.hash |= bit;
    if (c == '-') marks.dash |= bit;
    const char n = text[i + 1];
    if (c == '.' && (n == 'c' || n == 'p' || (n == 'h' && text[i + 2] == 'm'))) marks.award |= bit;
  }
#endif
  return true;
}

}  // namespace

EventWordRole RoleOfEventWord(std::string_view word) {
  return RoleOfMarkers(FindMarkers(word));
}

void ClassifyEventWords(WordCursor& cursor, EventParts& parts) {
  parts.source.clear();
  parts.suffix.clear();
  parts.award.clear();
  parts.remarks.clear();
  parts.sourceWords = 0;
  parts.awardWords = 0;
  // The remarks of a large value are at most the value's length.
  const std::size_t valueLength = cursor.text.size() - cursor.start;
  if (valueLength >= kLargeValue) parts.remarks.reserve(valueLength);
  std::string_view word;
  while (NextWord(cursor, word)) {
    const std::string_view w = TrimBlanks(word);
    const EventWordRole role = RoleOfEventWord(w);
    if (role.remark) {
      if (!parts.remarks.empty()) parts.remarks += ' ';
      parts.remarks += w;
      continue;
    }
    if (role.namesSource) {
      parts.source = role.SourceOf(w);
      if (role.split != 0) parts.suffix = role.SuffixOf(w);
      ++parts.sourceWords;
    }
    if (role.award) {
      parts.award = w;
      ++parts.awardWords;
    }
  }
}

std::string_view ConvertedName(const ConversionTable& table, std::string_view source) {
  const ConversionEntry* entry = table.Find(source);
  return entry != nullptr ? entry->FullName() : std::string_view();
}

bool LookupSource(const ConversionTable& table, std::string_view source, std::string& fullName,
                  ProblemLog& problems) {
  const std::string_view name = ConvertedName(table, source);
  if (!name.empty()) {
    fullName = name;
    return true;
  }
  fullName = source;
  return problems.Unknown(source);
}

void ComposeEventValue(std::string_view fullName, const EventParts& parts, std::string& value) {
  const std::size_t length =
      fullName.size() + parts.suffix.size() + 1 + parts.award.size() + 1 + parts.remarks.size();
  if (length >= kLargeValue) value.reserve(length);
  value = fullName;
  value += parts.suffix;
  if (!parts.award.empty()) {
    value += ' ';
    value += parts.award;
  }
  if (!parts.remarks.empty()) {
    value += ' ';
    value += parts.remarks;
  }
}

namespace {

// Whether the rebuilt line is over the limit: characters, not bytes (a UTF-8
// letter of two bytes is one); a line of no more bytes needs no count.
bool IsTooLong(std::string_view line) {
  return line.size() > kLongLineLimit && CharacterCount(line) > kLongLineLimit;
}

}  // namespace

// The head, the quotes and bracket, and the new value with every byte
// escaped, with the 15 bytes that a copy of 16-byte steps may write past
// its end.
static_assert(kUsualHead + 1 + 2 * (kMaxFullNameLength + 3 * kUsualValue + 2) + 15 + 2 <=
              kUsualLineRoom);

std::size_t RewriteUsualEventLine(std::string_view line, std::size_t quote, char* out,
                                  const ConversionTable& table, ProblemLog& problems,
                                  EventWork& work) {
  std::string_view value;
  if (!ShortValueAt(line, quote, value)) return kNotUsual;
  // The parts are views of a copy with spaces after it: copied 16 bytes a
  // step (UsualWords::CopyWord), looked at 16 bytes a step (ValueMarks).
  const std::size_t size = value.size();
  alignas(16) char text[kUsualValue + 32];
  CopyShort(text, value.data(), size);
  std::memset(text + size, ' ', 32);
  value = std::string_view(text, size);
  // The words sorted as ClassifyEventWords sorts them, the parts left in the
  // copy and the remarks gathered on the stack.
  std::string_view source;
  std::string_view suffix;
  std::string_view award;
  char remarks[kUsualValue + 16];
  std::size_t remarksLength = 0;
  std::size_t sourceWords = 0;
  std::size_t awardWords = 0;
  const auto sort = [&](std::string_view word, const EventWordRole& role) {
    if (role.remark) {
      if (remarksLength > 0) remarks[remarksLength++] = ' ';
      UsualWords::CopyWord(remarks + remarksLength, word);
      remarksLength += word.size();
      return;
    }
    if (role.namesSource) {
      source = role.SourceOf(word);
      if (role.split != 0) suffix = role.SuffixOf(word);
      ++sourceWords;
    }
    if (role.award) {
      award = word;
      ++awardWords;
    }
  };
  // The first word's table row is fetched while the words are sorted, as
  // the general steps do: its head up to a "#" or "-", at most one byte
  // longer than an abbreviation. Mostly it is the source looked up then,
  // by the same hash.
  std::string_view firstHead;
  std::uint64_t firstHash = 0;
  if (size < 64) {
    ValueMarks marks;
    if (!MarkValue(text, size, marks)) return kNotUsual;
    // Spaces, and the value's end and what lies past it.
    const std::uint64_t spaces = marks.spaces | (~std::uint64_t{0} << size);
    const std::uint64_t before = (spaces << 1) | 1;
    std::uint64_t starts = ~spaces & before;
    std::uint64_t ends = spaces & ~before;
    const std::uint64_t words = ~spaces;
    const std::size_t first = words == 0 ? size : static_cast<std::size_t>(__builtin_ctzll(words));
    const std::uint64_t headStops = (spaces | marks.hash | marks.dash) >> first;
    const std::size_t head = static_cast<std::size_t>(__builtin_ctzll(headStops));
    firstHead =
        value.substr(first, head < kMaxAbbreviationLength + 1 ? head : kMaxAbbreviationLength + 1);
    firstHash = ConversionTable::Hash(firstHead);
    table.Prefetch(firstHead, firstHash);
    while (starts != 0) {
      const auto from = static_cast<std::size_t>(__builtin_ctzll(starts));
      const auto to = static_cast<std::size_t>(__builtin_ctzll(ends));
      starts &= starts - 1;
      ends &= ends - 1;
      // The word's bits, shifted to begin at its first byte.
      const std::uint64_t in = (std::uint64_t{1} << (to - from)) - 1;
      const std::uint64_t hash = (marks.hash >> from) & in;
      const std::uint64_t dash = (marks.dash >> from) & in;
      WordMarkers found;
      found.remark = ((marks.remark >> from) & in) != 0;
      found.award = ((marks.award >> from) & in) != 0;
      found.hash = hash == 0 ? 0 : static_cast<std::size_t>(__builtin_ctzll(hash)) + 1;
      found.dash = dash == 0 ? 0 : static_cast<std::size_t>(__builtin_ctzll(dash)) + 1;
      sort(value.substr(from, to - from), RoleOfMarkers(found));
    }
  } else {
    for (const char c : value) {
      if (!kUsualValueBytes[static_cast<unsigned char>(c)]) return kNotUsual;
    }
    std::size_t at = 0;
    while (at < size && value[at] == ' ') ++at;
    table.Prefetch(FirstWordHead(value.substr(at)));
    while (at < size) {
      const std::size_t first = at;
      while (at < size && value[at] != ' ') ++at;
      const std::string_view word = value.substr(first, at - first);
      while (at < size && value[at] == ' ') ++at;
      sort(word, RoleOfEventWord(word));
    }
  }
  if (work.keepParts) {
    EventParts& parts = work.parts;
    parts.source.assign(source);
    parts.suffix.assign(suffix);
    parts.award.assign(award);
    parts.remarks.assign(remarks, remarksLength);
    parts.sourceWords = sourceWords;
    parts.awardWords = awardWords;
  }
  const bool sourceIsHead = source.data() == firstHead.data() && source.size() == firstHead.size();
  const ConversionEntry* const entry =
      table.Find(source, sourceIsHead ? firstHash : ConversionTable::Hash(source));
  std::string_view fullName = entry != nullptr ? entry->FullName() : std::string_view();
  if (fullName.empty()) {
    fullName = source;
    if (!problems.Unknown(source)) {
      // As the general steps leave it: the head alone, the error pending.
      CopyShort(out, line.data(), quote);
      return quote;
    }
  }
  // The new value, composed in `out` after the head: full name, suffix,
  // then award and remarks after a space.
  CopyShort(out, line.data(), quote + 1);
  char* const composed = out + quote + 1;
  // A full name is at most kMaxFullNameLength bytes, or the source itself.
  CopyShort(composed, fullName.data(), fullName.size());
  std::size_t length = fullName.size();
  UsualWords::CopyWord(composed + length, suffix);
  length += suffix.size();
  if (!award.empty()) {
    composed[length++] = ' ';
    UsualWords::CopyWord(composed + length, award);
    length += award.size();
  }
  if (remarksLength > 0) {
    composed[length++] = ' ';
    UsualWords::CopyWord(composed + length, std::string_view(remarks, remarksLength));
    length += remarksLength;
  }
  // Only a full name of the table may hold a quote or a backslash.
  std::size_t put = quote + 1 + length;
  if (entry != nullptr && entry->fullNameEscapes != 0) {
    // Rare: a full name of the table with a quote or backslash in it.
    std::string escaped;
    AppendPgnString(escaped, std::string_view(composed, length));
    std::memcpy(composed, escaped.data(), escaped.size());
    put = quote + 1 + escaped.size();
  }
  out[put++] = '"';
  out[put++] = ']';
  const std::string_view rewritten(out, put);
  if (IsTooLong(rewritten)) (void)problems.TooLong(rewritten);
  return put;
}

bool RewriteUsualEventLine(std::string& line, const ConversionTable& table, ProblemLog& problems,
                           EventWork& work) {
  const std::size_t quote = line.find('"');
  if (quote == std::string::npos) return false;
  char out[kUsualLineRoom];
  const std::size_t length = RewriteUsualEventLine(line, quote, out, table, problems, work);
  if (length == kNotUsual) return false;
  line.assign(out, length);
  return true;
}

void RewriteAnyEventLine(std::string& line, const ConversionTable& table, ProblemLog& problems,
                         EventWork& work) {
  SplitTagLine(line, work.cursor);
  // The source is most often the value's first word, up to a number suffix:
  // its table row is fetched while the words are sorted.
  const std::string_view value =
      TrimBlanks(std::string_view(work.cursor.text).substr(work.cursor.start));
  table.Prefetch(FirstWordHead(value));
  ClassifyEventWords(work.cursor, work.parts);
  // Each step's strings go as soon as the next step has what it needs.
  ReleaseIfLarge(work.cursor.text);
  if (!LookupSource(table, work.parts.source, work.fullName, problems)) return;
  ComposeEventValue(work.fullName, work.parts, work.value);
  for (std::string* part : {&work.parts.source, &work.parts.suffix, &work.parts.award,
                            &work.parts.remarks, &work.fullName}) {
    ReleaseIfLarge(*part);
  }
  RebuildTagLine(line, work.value);
  ReleaseIfLarge(work.value);
  if (IsTooLong(line)) (void)problems.TooLong(line);
}

}  // namespace velmora
