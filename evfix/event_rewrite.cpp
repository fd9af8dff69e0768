// event_rewrite.cpp: classifying the words of an Event value, looking up its
// source and composing the new value.
#include "evfix/event_rewrite.h"

#include <cstring>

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

}  // namespace

EventWordRole RoleOfEventWord(std::string_view word) {
  const WordMarkers markers = FindMarkers(word);
  // The split point is the sum of both marker positions: with both markers
  // present it lies after both, possibly beyond the word.
  const std::size_t split = markers.hash + markers.dash;
  return {.namesSource = !markers.remark && (split != 0 || !markers.award),
          .award = !markers.remark && markers.award,
          .remark = markers.remark,
          .split = split};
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

// The head, the quotes and bracket, and the new value with every byte of
// the full name escaped.
static_assert(kUsualHead + 1 + 2 * (kMaxFullNameLength + 4 * kUsualValue + 2) + 2 <=
              kUsualLineRoom);

std::size_t RewriteUsualEventLine(std::string_view line, char* out, const ConversionTable& table,
                                  ProblemLog& problems, EventWork& work) {
  std::size_t quote = 0;
  std::string_view value;
  if (!FindShortValue(line, quote, value)) return kNotUsual;
  for (const char c : value) {
    if (!kUsualValueBytes[static_cast<unsigned char>(c)]) return kNotUsual;
  }
  // The first word's table row is fetched while the words are sorted, as
  // the general steps do.
  std::size_t at = 0;
  while (at < value.size() && value[at] == ' ') ++at;
  std::size_t end = at;
  while (end < value.size() && end - at <= kMaxAbbreviationLength && value[end] != ' ' &&
         value[end] != '#' && value[end] != '-') {
    ++end;
  }
  table.Prefetch(value.substr(at, end - at));
  // The words sorted as ClassifyEventWords sorts them, the parts left in the
  // line and the remarks gathered on the stack.
  std::string_view source;
  std::string_view suffix;
  std::string_view award;
  char remarks[kUsualValue];
  std::size_t remarksLength = 0;
  std::size_t sourceWords = 0;
  std::size_t awardWords = 0;
  while (at < value.size()) {
    const std::size_t first = at;
    while (at < value.size() && value[at] != ' ') ++at;
    const std::string_view word = value.substr(first, at - first);
    while (at < value.size() && value[at] == ' ') ++at;
    const EventWordRole role = RoleOfEventWord(word);
    if (role.remark) {
      if (remarksLength > 0) remarks[remarksLength++] = ' ';
      std::memcpy(remarks + remarksLength, word.data(), word.size());
      remarksLength += word.size();
      continue;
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
  std::string_view fullName = ConvertedName(table, source);
  if (fullName.empty()) {
    fullName = source;
    if (!problems.Unknown(source)) {
      // As the general steps leave it: the head alone, the error pending.
      std::memcpy(out, line.data(), quote);
      return quote;
    }
  }
  // The new value, composed on the stack while the parts are still the
  // line's bytes: full name, suffix, then award and remarks after a space.
  char composed[kMaxFullNameLength + 4 * kUsualValue + 2];
  std::size_t length = 0;
  const auto add = [&composed, &length](std::string_view text) {
    if (text.empty()) return;  // an empty view may hold no pointer at all
    std::memcpy(composed + length, text.data(), text.size());
    length += text.size();
  };
  // A full name is at most kMaxFullNameLength bytes, or the source itself.
  add(fullName);
  add(suffix);
  if (!award.empty()) {
    composed[length++] = ' ';
    add(award);
  }
  if (remarksLength > 0) {
    composed[length++] = ' ';
    add(std::string_view(remarks, remarksLength));
  }
  // Only a full name of the table may hold a quote or a backslash.
  const std::string_view newValue(composed, length);
  const bool escapes = HoldsAnyOf<'"', '\\'>(fullName);
  std::memcpy(out, line.data(), quote + 1);
  std::size_t put = quote + 1;
  if (escapes) {
    // Rare: a full name of the table with a quote or backslash in it.
    std::string escaped;
    AppendPgnString(escaped, newValue);
    std::memcpy(out + put, escaped.data(), escaped.size());
    put += escaped.size();
  } else {
    std::memcpy(out + put, newValue.data(), newValue.size());
    put += newValue.size();
  }
  out[put++] = '"';
  out[put++] = ']';
  const std::string_view rewritten(out, put);
  if (IsTooLong(rewritten)) (void)problems.TooLong(rewritten);
  return put;
}

bool RewriteUsualEventLine(std::string& line, const ConversionTable& table, ProblemLog& problems,
                           EventWork& work) {
  char out[kUsualLineRoom];
  const std::size_t length = RewriteUsualEventLine(line, out, table, problems, work);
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
  std::size_t end = 0;
  while (end < value.size() && end <= kMaxAbbreviationLength && value[end] != ' ' &&
         value[end] != '#' && value[end] != '-') {
    ++end;
  }
  table.Prefetch(value.substr(0, end));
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
