// event_rewrite.h: rewriting the value of an Event line. The abbreviated
// source becomes its full name; suffix, award and remarks follow in a fixed
// order. Unconverted sources and long lines are listed in troubles.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion_table.h"
#include "line_file.h"
#include "tag_line.h"

// The pieces of one Event value; an empty string is an absent piece.
struct EventParts {
  std::string source;   // the last plain word, or the head of the last split word
  std::string suffix;   // the tail of the last split word, from its marker on
  std::string award;    // the last award word, whole
  std::string remarks;  // every remark word, joined by one space
};

// A rebuilt Event line longer than this is reported.
inline constexpr std::size_t kLongLineLimit = 50;

// troubles.txt and the counts of the problems listed in it. Every problem
// line is written checked: a failed write ends the run with the error report.
struct ProblemLog {
  LineWriter* file = nullptr;
  std::int64_t unknownCount = 0;
  std::int64_t longCount = 0;
};

// Everything the Event rewriting reads and keeps during a run.
struct EventRewriter {
  const ConversionTable* table = nullptr;
  ProblemLog problems;
  // Working storage, refilled for every Event line.
  WordCursor cursor;
  EventParts parts;
  std::string fullName;
  std::string value;
};

// Sorts the words of the cursor's value into `parts`, draining the cursor.
void ClassifyEventWords(WordCursor& cursor, EventParts& parts);

// The full name for `source` from `table`; when it is not converted, the
// source itself, counted in the problem log and listed there as an
// "unknown: " line.
void LookupSource(const ConversionTable& table, std::string_view source, std::string& fullName,
                  ProblemLog& problems);

// Full name, suffix, then award and remarks each after one space.
void ComposeEventValue(std::string_view fullName, const EventParts& parts, std::string& value);

// The program's TagRewriter.
void RewriteEventLine(std::string& line, EventRewriter& rewriter);
