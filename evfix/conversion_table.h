// conversion_table.h: the abbreviations of the conversion file evfix.txt with
// their full source names, in file order, and the reading of that file's
// lines. Neither writes to the console nor stops the run: the program decides
// what a failed load means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/io/line_reader.h"

namespace velmora {

inline constexpr std::size_t kMaxConversionEntries = 4000;
inline constexpr std::size_t kMaxAbbreviationLength = 4;
inline constexpr std::size_t kMaxFullNameLength = 150;

inline constexpr std::size_t kInlineFullNameLength = 50;

// One row of the table, one cache line: a lookup that finds it reads the
// abbreviation and, for names of up to 50 bytes, the full name from the same
// line. Longer names live in the table's name store. Rows are filled by
// ConversionTable::Add only.
struct alignas(64) ConversionEntry {
  const char* fullName;  // into shortName or into the name store
  std::uint8_t abbreviationLength : 7;
  // 1 when the full name holds a quote or a backslash: written into a tag
  // value, it is escaped (AppendPgnString). (One type for both fields, so
  // that they share a byte under Windows' rules too.)
  std::uint8_t fullNameEscapes : 1;
  std::uint8_t fullNameLength;
  char abbreviation[kMaxAbbreviationLength];  // zeros after the abbreviation
  char shortName[kInlineFullNameLength];

  [[nodiscard]] std::string_view Abbreviation() const { return {abbreviation, abbreviationLength}; }
  [[nodiscard]] std::string_view FullName() const { return {fullName, fullNameLength}; }
};
static_assert(sizeof(ConversionEntry) == 64);

class ConversionTable {
 public:
  // Reserves every row, room for 4000 long names and the index once, for the
  // whole run. Rows and room that no entry takes are never touched, so they
  // cost address space but no resident memory.
  ConversionTable();

  // Stores the next entry; longer texts are cut to their field's size. False,
  // storing nothing, when all slots are taken.
  bool Add(std::string_view abbreviation, std::string_view fullName);

  // The first entry in file order whose abbreviation equals `source` byte for
  // byte, or null; answered from the index, never by a scan.
  [[nodiscard]] const ConversionEntry* Find(std::string_view source) const {
    return Find(source, Hash(source));
  }
  // The same with Hash(source) at hand.
  [[nodiscard]] const ConversionEntry* Find(std::string_view source, std::uint64_t hash) const;
  // What Find and Prefetch look `source` up by: worked out once, it serves
  // both.
  [[nodiscard]] static std::uint64_t Hash(std::string_view source);

  // Starts fetching the memory that Find(source) reads first, so that a
  // lookup of a large table need not wait for it; changes nothing.
  void Prefetch(std::string_view source) const { Prefetch(source, Hash(source)); }
  void Prefetch(std::string_view source, std::uint64_t hash) const;

  [[nodiscard]] std::int32_t EntryCount() const { return count; }
  // Slot `slot`, counted from 0.
  [[nodiscard]] const ConversionEntry& Entry(std::size_t slot) const {
    return rows[rowOfSlot[slot]];
  }

 private:
  // Open addressing with linear probing straight over the rows: a lookup
  // reads a tag byte, then the row itself, with no index cell to wait for
  // in between. A later entry with the same abbreviation lies further along
  // the probe sequence, so the first one met is the first in file order.
  // `tags` holds 0 for a free row, else a few bits of the row's hash, so
  // that probing seldom reads a row in vain.
  std::unique_ptr<ConversionEntry[]> rows;
  std::unique_ptr<std::uint8_t[]> tags;
  std::unique_ptr<std::uint16_t[]> rowOfSlot;  // the row of each slot, in file order
  std::unique_ptr<char[]> longNames;           // full names over 50 bytes
  std::size_t longNamesFill = 0;
  std::int32_t count = 0;
};

enum class ConversionLineKind { kComment, kEntry, kBad };

// One line of evfix.txt, its byte order mark taken off: a comment (it holds
// "/*" anywhere), an entry (its first space within its first five bytes:
// the abbreviation before it and the full name after it, each trimmed of
// blanks, not yet cut to their fields), or a bad line.
struct ConversionLine {
  ConversionLineKind kind;
  std::string_view abbreviation;
  std::string_view fullName;
};
[[nodiscard]] ConversionLine ParseConversionLine(std::string_view line);

enum class ConversionLoad { kLoaded, kBadLine, kTooManyEntries };

struct ConversionLoadResult {
  ConversionLoad outcome = ConversionLoad::kLoaded;
  std::int32_t lineNumber = 0;  // the non-comment line that stopped the load
};

// One line of evfix.txt as the load met it.
struct ConversionLineSeen {
  std::int64_t number = 0;     // as a run counts lines, from 1
  std::int32_t entryLine = 0;  // the lines that are no comment up to this one
  std::string_view text;       // without its byte order mark
  LineEnd end = LineEnd::kNone;
  // Where its end stands among the bytes the reader gave, as a
  // ReadObserver counts them.
  std::uint64_t endAt = 0;
  ConversionLine parsed{};
  // The entry the line became; null for a comment, a bad line and an entry
  // past the last.
  const ConversionEntry* added = nullptr;
};

// Told of every line of evfix.txt as it is loaded (the check judges them).
class ConversionLineObserver {
 public:
  virtual ~ConversionLineObserver() = default;
  virtual void Seen(const ConversionLineSeen& line) = 0;
};

// Reads conversion lines from `reader`, just opened, into `table` until the
// end or the first line that stops the load; a byte order mark at the start
// is left out. With an observer, the load reads on to the end, every line
// told to it (the outcome stays the first that stops a load). A failed read
// ends the load, its error left pending.
ConversionLoadResult ReadConversionLines(LineReader& reader, ConversionTable& table,
                                         ConversionLineObserver* observer = nullptr);

}  // namespace velmora
