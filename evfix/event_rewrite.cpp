// event_rewrite.cpp: classifying the words of an Event value, looking up its
// source and composing the new value.
#include "evfix/event_rewrite.h"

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
      if (role.split == 0) {
        parts.source = w;
      } else {
        parts.source = w.substr(0, role.split - 1);
        parts.suffix = role.split - 1 < w.size() ? w.substr(role.split - 1) : std::string_view();
      }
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

void RewriteEventLine(std::string& line, const ConversionTable& table, ProblemLog& problems,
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
  // Characters, not bytes: a UTF-8 letter of two bytes is one. A line of no
  // more bytes than the limit needs no count.
  if (line.size() > kLongLineLimit && CharacterCount(line) > kLongLineLimit) {
    (void)problems.TooLong(line);
  }
}

}  // namespace velmora
