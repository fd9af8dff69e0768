// event_rewrite.h: rewriting the value of an Event line. The abbreviated
// source becomes its full name; suffix, award and remarks follow in a fixed
// order. Unconverted sources and long lines are listed in troubles.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/tag_line.h"
#include "evfix/conversion_table.h"
#include "evfix/problem_log.h"

namespace velmora {

// The pieces of one Event value; an empty string is an absent piece.
struct EventParts {
  std::string source;   // the last plain word, or the head of the last split word
  std::string suffix;   // the tail of the last split word, from its marker on
  std::string award;    // the last award word, whole
  std::string remarks;  // every remark word, joined by one space
  // The words that named the source and the award words: each replaced the
  // one before, so more than one of either means words a run drops.
  std::size_t sourceWords = 0;
  std::size_t awardWords = 0;
};

// A rebuilt Event line of more characters than this is reported (a
// well-formed UTF-8 multi-byte sequence is one character).
inline constexpr std::size_t kLongLineLimit = 50;

// The working strings of the Event rewriting, kept for the whole run and
// refilled for every Event line.
struct EventWork {
  WordCursor cursor;
  EventParts parts;
  // Whether the short path fills `parts` too (the check reads them; the
  // general steps always do).
  bool keepParts = false;
  std::string fullName;
  std::string value;
};

// What one word of an Event value is, alone: whether it names the source (a
// plain word, or one with a number suffix: a later one replaces it), whether
// it is an award (a later one replaces it too) or a remark. Both the rewrite
// and the check, which names the words a run drops, class words by it.
struct EventWordRole {
  bool namesSource = false;
  bool award = false;
  bool remark = false;
  // Where a word that names the source splits into source and suffix: the
  // sum of the 1-based positions of its first "#" and first "-", 0 for none.
  std::size_t split = 0;

  // Of the word this role is of: the part that names the source, the word
  // itself or its head before the split.
  [[nodiscard]] std::string_view SourceOf(std::string_view word) const {
    return split == 0 ? word : word.substr(0, split - 1);
  }
  // Of a split word: the suffix, from the split on (empty when the split
  // lies beyond the word).
  [[nodiscard]] std::string_view SuffixOf(std::string_view word) const {
    return split == 0 || split - 1 >= word.size() ? std::string_view() : word.substr(split - 1);
  }
};
// `word` trimmed of blanks.
[[nodiscard]] EventWordRole RoleOfEventWord(std::string_view word);

// Sorts the words of the cursor's value into `parts`, draining the cursor.
void ClassifyEventWords(WordCursor& cursor, EventParts& parts);

// The full name that `table` gives `source`: that of its first entry with
// this abbreviation; empty when there is none, or that entry has none.
[[nodiscard]] std::string_view ConvertedName(const ConversionTable& table, std::string_view source);

// The full name for `source` from `table`; when it is not converted, the
// source itself, counted in the problem log and listed there as an
// "unknown: " line. False when that line could not be handed over.
bool LookupSource(const ConversionTable& table, std::string_view source, std::string& fullName,
                  ProblemLog& problems);

// Full name, suffix, then award and remarks each after one space.
void ComposeEventValue(std::string_view fullName, const EventParts& parts, std::string& value);

// The short path of the usual Event line, `head"value"]` with a usual value
// (kUsualValue): rewrites it in place in one walk over the value, with the
// same problems and parts, and gives true. Gives false, changing nothing, for
// any other line, which RewriteAnyEventLine then rewrites; both give the same
// wherever the short path takes a line (event_rewrite_test,
// event_rewrite_fuzz).
[[nodiscard]] bool RewriteUsualEventLine(std::string& line, const ConversionTable& table,
                                         ProblemLog& problems, EventWork& work);
// The same short path from a view whose first quote stands at `quote`:
// writes the rewritten line into `out` (kUsualLineRoom bytes) and gives its
// length, or kNotUsual, with no problem told, for a line that is not its to
// rewrite.
[[nodiscard]] std::size_t RewriteUsualEventLine(std::string_view line, std::size_t quote, char* out,
                                                const ConversionTable& table, ProblemLog& problems,
                                                EventWork& work);

// Rewrites one Event line of any shape in place, step by step: split,
// classify, look up, compose, rebuild. The one statement of the rules.
void RewriteAnyEventLine(std::string& line, const ConversionTable& table, ProblemLog& problems,
                         EventWork& work);

// Rewrites one Event line in place: its problems go to `problems`. It never
// ends the run: after a problem line that could not be handed over it writes
// no more of them and returns, the error pending.
inline void RewriteEventLine(std::string& line, const ConversionTable& table, ProblemLog& problems,
                             EventWork& work) {
  if (!RewriteUsualEventLine(line, table, problems, work)) {
    RewriteAnyEventLine(line, table, problems, work);
  }
}

}  // namespace velmora
