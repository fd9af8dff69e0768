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

// Everything the Event rewriting reads and keeps during a run.
struct EventRewriter {
  const ConversionTable* table = nullptr;
  LineWriter* problemLog = nullptr;  // troubles.txt
  std::int64_t unknownCount = 0;
  std::int64_t longCount = 0;
  // Working storage, refilled for every Event line.
  WordCursor cursor;
  EventParts parts;
  std::string fullName;
  std::string value;
};

// Sorts the words of the cursor's value into `parts`, draining the cursor.
void ClassifyEventWords(WordCursor& cursor, EventParts& parts);

// The full name for `source`; when it is not converted, the source itself,
// counted in unknownCount and listed as an "unknown: " line (checked).
void LookupSource(EventRewriter& rewriter, std::string_view source, std::string& fullName);

// Full name, suffix, then award and remarks each after one space.
void ComposeEventValue(std::string_view fullName, const EventParts& parts, std::string& value);

// The program's TagRewriter.
void RewriteEventLine(std::string& line, EventRewriter& rewriter);
