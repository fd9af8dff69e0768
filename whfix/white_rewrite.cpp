// white_rewrite.cpp: the White value rewriting. The first word is the first
// composer's surname with a comma, the second their initials; every further
// word is a co-author whose surname runs straight into capital initials.
#include "whfix/white_rewrite.h"

#include <cstring>

#include "core/text/pgn_string.h"
#include "core/text/utf8.h"

namespace velmora {

namespace {

constexpr bool IsCapitalAToZ(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

std::size_t InitialsStart(std::string_view word) {
  // The last character is a whole UTF-8 sequence or escape pair when the
  // word ends in one, so that neither part holds half a character (and the
  // value stays a valid PGN string); otherwise the last byte.
  const bool endsInAscii = static_cast<unsigned char>(word.back()) < 0x80;
  const std::size_t sequence = endsInAscii ? EscapePairAtEnd(word) : Utf8SequenceAtEnd(word);
  std::size_t k = word.size() - (sequence > 0 ? sequence - 1 : 0);
  // The capitals before it, of any script, each taken whole; a run of A to
  // Z, the usual case, byte by byte.
  for (;;) {
    while (k > 1 && IsCapitalAToZ(word[k - 2])) --k;
    if (k <= 1 || static_cast<unsigned char>(word[k - 2]) < 0x80) return k;
    const std::size_t capital = CapitalAtEnd(word.substr(0, k - 1));
    if (capital == 0) return k;
    k -= capital;
  }
}

namespace {

// The exact lengths of both groups, from a walk over the words that leaves
// the cursor where it was; a large value's groups are sized with them.
void ReserveWhiteParts(WordCursor& cursor, WhiteParts& parts) {
  const std::size_t start = cursor.start;
  std::size_t surnames = 0;
  std::size_t initials = 0;
  std::string_view word;
  for (std::size_t n = 0; NextWord(cursor, word); ++n) {
    if (n < 2) {
      (n == 0 ? surnames : initials) += word.size();
      continue;
    }
    const std::size_t split = InitialsStart(word) - 1;
    surnames += 1 + split;
    initials += 1 + word.size() - split;
  }
  cursor.start = start;
  parts.surnames.reserve(surnames);
  parts.initials.reserve(initials);
}

}  // namespace

void GatherWhiteParts(WordCursor& cursor, WhiteParts& parts) {
  parts.surnames.clear();
  parts.initials.clear();
  if (cursor.text.size() - cursor.start >= kLargeValue) ReserveWhiteParts(cursor, parts);
  std::string_view word;
  if (!NextWord(cursor, word)) return;
  // Only the first word loses a comma, and only one.
  if (word.back() == ',') word.remove_suffix(1);
  parts.surnames = word;
  if (!NextWord(cursor, word)) return;
  parts.initials = word;
  while (NextWord(cursor, word)) {
    const std::size_t split = InitialsStart(word) - 1;
    parts.surnames += '_';
    parts.surnames += word.substr(0, split);
    parts.initials += '_';
    parts.initials += word.substr(split);
  }
}

void ComposeWhiteValue(const WhiteParts& parts, std::string& value) {
  const std::size_t length = parts.surnames.size() + 2 + parts.initials.size();
  if (length >= kLargeValue) value.reserve(length);
  value = parts.surnames;
  if (!parts.initials.empty()) {
    value += ", ";
    value += parts.initials;
  }
}

// The head, both groups (each at most the value's length: an underscore
// takes a space's place), the four bytes between and after them, and the
// 15 bytes that a copy of 16-byte steps may write past the last.
static_assert(kUsualHead + 1 + 2 * kUsualValue + 4 + 15 <= kUsualLineRoom);

std::size_t RewriteUsualWhiteLine(std::string_view line, std::size_t quote, char* out) {
  std::string_view value;
  if (!ShortValueAt(line, quote, value)) return kNotUsual;
  UsualWords words;
  if (!words.Take(value)) return kNotUsual;
  // Most values are grouped already: one word that does not end in a comma
  // (or none), or a surname group, its comma, one space and an initials
  // group. Each goes out as it stands, in a line that ends as it is written.
  const std::size_t spaceCount = words.SpacesUpToTwo();
  if (spaceCount <= 1 && line.ends_with("\"]")) {
    if (spaceCount == 0 && (value.empty() || value.back() != ',')) return kUsualUnchanged;
    const std::size_t space = spaceCount == 1 ? words.FirstSpace() : 0;
    if (space > 0 && space + 1 < value.size() && value[space - 1] == ',') return kUsualUnchanged;
  }
  // The head goes first; the surnames follow it in `out`, the initials wait
  // on the stack. Each group is at most the value's length: an underscore
  // takes a space's place. Words are copied 16 bytes a step, which may
  // write 15 bytes past them.
  CopyShort(out, line.data(), quote + 1);
  char* const surnames = out + quote + 1;
  char initials[kUsualValue + 16];
  std::size_t surnamesLength = 0;
  std::size_t initialsLength = 0;
  UsualWords::Walk walk = words.Begin();
  std::string_view word;
  if (words.Next(walk, word)) {
    // Only the first word loses a comma, and only one.
    if (word.back() == ',') word.remove_suffix(1);
    UsualWords::CopyWord(surnames, word);
    surnamesLength = word.size();
    if (words.Next(walk, word)) {
      UsualWords::CopyWord(initials, word);
      initialsLength = word.size();
    }
  }
  while (words.Next(walk, word)) {
    // InitialsStart of an ASCII word without an escape pair: the last byte
    // and the run of A to Z before it, without InitialsStart's look for a
    // pair or a UTF-8 sequence at the end (1 % of a run). A word is never
    // empty, so the split lies at its last byte at the latest.
    std::size_t split = word.size() - 1;
    while (split > 0 && IsCapitalAToZ(word[split - 1])) --split;
    surnames[surnamesLength++] = '_';
    UsualWords::CopyWord(surnames + surnamesLength, word.substr(0, split));
    surnamesLength += split;
    initials[initialsLength++] = '_';
    UsualWords::CopyWord(initials + initialsLength, word.substr(split));
    initialsLength += word.size() - split;
  }
  // Neither group holds a quote or backslash: the PGN string is the text.
  char* put = surnames + surnamesLength;
  if (initialsLength > 0) {
    *put++ = ',';
    *put++ = ' ';
    UsualWords::CopyWord(put, std::string_view(initials, initialsLength));
    put += initialsLength;
  }
  *put++ = '"';
  *put++ = ']';
  return static_cast<std::size_t>(put - out);
}

bool RewriteUsualWhiteLine(std::string& line, WhiteWork&) {
  const std::size_t quote = line.find('"');
  if (quote == std::string::npos) return false;
  char out[kUsualLineRoom];
  const std::size_t length = RewriteUsualWhiteLine(line, quote, out);
  if (length == kNotUsual) return false;
  if (length != kUsualUnchanged) line.assign(out, length);
  return true;
}

void RewriteAnyWhiteLine(std::string& line, WhiteWork& work) {
  SplitTagLine(line, work.cursor);
  GatherWhiteParts(work.cursor, work.parts);
  // Each step's strings go as soon as the next step has what it needs.
  ReleaseIfLarge(work.cursor.text);
  ComposeWhiteValue(work.parts, work.value);
  ReleaseIfLarge(work.parts.surnames);
  ReleaseIfLarge(work.parts.initials);
  RebuildTagLine(line, work.value);
  ReleaseIfLarge(work.value);
}

}  // namespace velmora
