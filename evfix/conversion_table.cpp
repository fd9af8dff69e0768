// conversion_table.cpp: the conversion table, its index and the loader of
// evfix.txt. A comment line holds "/*" anywhere; an entry line has its first
// space within its first five bytes; any other line is bad.
#include "evfix/conversion_table.h"

#include <cstring>
#include <string>

#include "core/text/pgn_string.h"
#include "core/text/tag_line.h"
#include "core/text/utf8.h"

namespace velmora {

namespace {

constexpr std::size_t kIndexSize = 8192;  // rows: a power of two, twice the slots
constexpr unsigned kIndexBits = 13;
constexpr std::size_t kEntryFieldSeparator = 5;  // the first space may stand at 1 to 5
static_assert(std::size_t{1} << kIndexBits == kIndexSize);
static_assert(kIndexSize <= 65536 && kIndexSize >= 2 * kMaxConversionEntries);

// Two bytes as a number, the first one low (one load where the processor
// stores numbers so).
std::uint32_t PairAt(const unsigned char* bytes) {
  return bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8;
}

// The bytes of an abbreviation of at most four bytes as one number, the
// first one low, with zeros after them: as RowWord reads a row's. Two pairs
// cover two to four bytes, overlapping for three.
std::uint32_t PaddedWord(std::string_view abbreviation) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(abbreviation.data());
  const std::size_t size = abbreviation.size();
  if (size < 2) return size == 0 ? 0 : bytes[0];
  return PairAt(bytes) | PairAt(bytes + size - 2) << (8 * (size - 2));
}

// A row's abbreviation field as one number, the first byte low.
std::uint32_t RowWord(const ConversionEntry& entry) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(entry.abbreviation);
  return PairAt(bytes) | PairAt(bytes + 2) << 16;
}

// An abbreviation of at most four bytes, with its length, as one number.
std::uint64_t KeyOf(std::string_view abbreviation) {
  return std::uint64_t{abbreviation.size()} << 32 | PaddedWord(abbreviation);
}

// The top bits of the hash choose the home row, the next seven the tag,
// which is never 0.
std::uint64_t HashOf(std::string_view abbreviation) {
  return KeyOf(abbreviation) * 0x9E3779B97F4A7C15ull;
}
std::size_t HomeRow(std::uint64_t hash) {
  return static_cast<std::size_t>(hash >> (64 - kIndexBits));
}
std::uint8_t TagOf(std::uint64_t hash) {
  return static_cast<std::uint8_t>(((hash >> (57 - kIndexBits)) & 0x7F) | 0x80);
}
std::size_t NextRow(std::size_t row) {
  return (row + 1) & (kIndexSize - 1);
}

}  // namespace

ConversionTable::ConversionTable()
    : rows(std::make_unique_for_overwrite<ConversionEntry[]>(kIndexSize)),
      tags(std::make_unique<std::uint8_t[]>(kIndexSize)),
      rowOfSlot(std::make_unique_for_overwrite<std::uint16_t[]>(kMaxConversionEntries)),
      longNames(
          std::make_unique_for_overwrite<char[]>(kMaxConversionEntries * kMaxFullNameLength)) {}

bool ConversionTable::Add(std::string_view abbreviation, std::string_view fullName) {
  if (static_cast<std::size_t>(count) == kMaxConversionEntries) return false;
  abbreviation = abbreviation.substr(0, kMaxAbbreviationLength);
  // A UTF-8 name keeps whole characters: a sequence the cut would split is left out.
  fullName = CutBeforeSplitSequence(fullName, kMaxFullNameLength);
  const std::uint64_t hash = HashOf(abbreviation);
  std::size_t row = HomeRow(hash);
  while (tags[row] != 0) row = NextRow(row);  // at most half the rows are taken
  tags[row] = TagOf(hash);
  rowOfSlot[static_cast<std::size_t>(count)] = static_cast<std::uint16_t>(row);

  ConversionEntry& entry = rows[row];
  std::memset(entry.abbreviation, 0, kMaxAbbreviationLength);
  std::memcpy(entry.abbreviation, abbreviation.data(), abbreviation.size());
  entry.abbreviationLength = static_cast<std::uint8_t>(abbreviation.size()) & 0x7F;
  entry.fullNameEscapes = HoldsAnyOf<'"', '\\'>(fullName) ? 1 : 0;
  char* name = entry.shortName;
  if (fullName.size() > kInlineFullNameLength) {
    name = longNames.get() + longNamesFill;
    longNamesFill += fullName.size();
  }
  std::memcpy(name, fullName.data(), fullName.size());
  entry.fullName = name;
  entry.fullNameLength = static_cast<std::uint8_t>(fullName.size());
  ++count;
  return true;
}

std::uint64_t ConversionTable::Hash(std::string_view source) {
  // No abbreviation is longer: Find and Prefetch give up on such a source.
  return source.size() > kMaxAbbreviationLength ? 0 : HashOf(source);
}

const ConversionEntry* ConversionTable::Find(std::string_view source, std::uint64_t hash) const {
  if (source.size() > kMaxAbbreviationLength) return nullptr;
  const std::uint8_t tag = TagOf(hash);
  // An abbreviation compared as one word: the rows hold zeros after theirs.
  const std::uint32_t padded = PaddedWord(source);
  for (std::size_t row = HomeRow(hash); tags[row] != 0; row = NextRow(row)) {
    const ConversionEntry& entry = rows[row];
    if (tags[row] == tag && entry.abbreviationLength == source.size() && RowWord(entry) == padded) {
      return &entry;
    }
  }
  return nullptr;
}

void ConversionTable::Prefetch(std::string_view source, std::uint64_t hash) const {
  if (source.size() > kMaxAbbreviationLength) return;
  const std::size_t row = HomeRow(hash);
  __builtin_prefetch(&tags[row]);
  __builtin_prefetch(&rows[row]);
}

ConversionLine ParseConversionLine(std::string_view line) {
  if (line.find("/*") != std::string_view::npos) return {ConversionLineKind::kComment, {}, {}};
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || space >= kEntryFieldSeparator) {
    return {ConversionLineKind::kBad, {}, {}};
  }
  return {ConversionLineKind::kEntry, TrimBlanks(line.substr(0, space)),
          TrimBlanks(line.substr(space + 1))};
}

ConversionLoadResult ReadConversionLines(LineReader& reader, ConversionTable& table,
                                         ConversionLineObserver* observer) {
  // Notepad saves UTF-8 with a byte order mark; it is no part of the first
  // entry, nor of the first entry of a second such file joined to it.
  std::uint64_t at = reader.TakeByteOrderMark() ? kByteOrderMark.size() : 0;
  ConversionLoadResult result;
  std::string line;
  ConversionLineSeen seen;
  while (!reader.AtEnd()) {
    seen.end = reader.ReadLine(line);
    // A line cut short by a failed read is no line of the file.
    if (reader.HasFailed()) break;
    ++seen.number;
    seen.endAt = at + line.size();
    at = seen.endAt + LineEndLength(seen.end);
    (void)reader.TakeLineMark(line);
    seen.text = line;
    seen.parsed = ParseConversionLine(line);
    seen.added = nullptr;
    ConversionLoad stop = ConversionLoad::kLoaded;
    if (seen.parsed.kind != ConversionLineKind::kComment) {
      ++seen.entryLine;
      if (seen.parsed.kind == ConversionLineKind::kBad) {
        stop = ConversionLoad::kBadLine;
      } else if (table.Add(seen.parsed.abbreviation, seen.parsed.fullName)) {
        seen.added = &table.Entry(static_cast<std::size_t>(table.EntryCount() - 1));
      } else {
        stop = ConversionLoad::kTooManyEntries;
      }
    }
    if (stop != ConversionLoad::kLoaded && result.outcome == ConversionLoad::kLoaded) {
      result = {stop, seen.entryLine};
    }
    if (observer != nullptr) {
      observer->Seen(seen);
    } else if (stop != ConversionLoad::kLoaded) {
      break;
    }
  }
  if (result.outcome == ConversionLoad::kLoaded) result.lineNumber = seen.entryLine + 1;
  return result;
}

}  // namespace velmora
