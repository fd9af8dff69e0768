// conversion_table.cpp: the conversion table, its index and the loader of
// evfix.txt. A comment line holds "/*" anywhere; an entry line has its first
// space within its first five bytes; any other line is bad.
#include "conversion_table.h"

#include <cstring>
#include <string>

#include "run_rewrite.h"
#include "tag_line.h"

namespace {

constexpr std::size_t kIndexSize = 8192;  // a power of two, twice the slots
constexpr unsigned kIndexBits = 13;
constexpr std::size_t kEntryFieldSeparator = 5;  // the first space may stand at 1 to 5
constexpr unsigned kSlotBits = 12;
constexpr std::uint16_t kSlotMask = (1u << kSlotBits) - 1;
static_assert(kMaxConversionEntries < kSlotMask);
static_assert(std::size_t{1} << kIndexBits == kIndexSize);

// An abbreviation of at most four bytes, with its length, as one number.
std::uint64_t KeyOf(std::string_view abbreviation) {
  std::uint64_t key = abbreviation.size();
  for (const char c : abbreviation) key = (key << 8) | static_cast<unsigned char>(c);
  return key;
}

// The top bits of the hash choose the home cell, the next four the tag.
std::uint64_t HashOf(std::uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }
std::size_t HomeCell(std::uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - kIndexBits)); }
std::uint16_t TagOf(std::uint64_t hash) {
  return static_cast<std::uint16_t>(((hash >> (60 - kIndexBits)) & 0xF) << kSlotBits);
}

}  // namespace

ConversionTable::ConversionTable()
    : entries(std::make_unique_for_overwrite<ConversionEntry[]>(kMaxConversionEntries)),
      longNames(std::make_unique_for_overwrite<char[]>(kMaxConversionEntries * kMaxFullNameLength)),
      index(std::make_unique<std::uint16_t[]>(kIndexSize)) {}

bool ConversionTable::Add(std::string_view abbreviation, std::string_view fullName) {
  if (static_cast<std::size_t>(count) == kMaxConversionEntries) return false;
  ConversionEntry& entry = entries[static_cast<std::size_t>(count)];
  abbreviation = abbreviation.substr(0, kMaxAbbreviationLength);
  fullName = fullName.substr(0, kMaxFullNameLength);
  std::memcpy(entry.abbreviation, abbreviation.data(), abbreviation.size());
  entry.abbreviationLength = static_cast<std::uint8_t>(abbreviation.size());
  char* name = entry.shortName;
  if (fullName.size() > kInlineFullNameLength) {
    name = longNames.get() + longNamesFill;
    longNamesFill += fullName.size();
  }
  std::memcpy(name, fullName.data(), fullName.size());
  entry.fullName = name;
  entry.fullNameLength = static_cast<std::uint8_t>(fullName.size());

  // Only the first entry of an abbreviation goes into the index: a later
  // duplicate is stored but never found, as in a scan in file order.
  const std::uint64_t hash = HashOf(KeyOf(abbreviation));
  const std::uint16_t tag = TagOf(hash);
  for (std::size_t cell = HomeCell(hash);; cell = (cell + 1) & (kIndexSize - 1)) {
    const std::uint16_t held = index[cell];
    if (held == 0) {
      index[cell] = static_cast<std::uint16_t>(tag | (count + 1));
      break;
    }
    if ((held & ~kSlotMask) == tag && entries[(held & kSlotMask) - 1u].Abbreviation() == abbreviation) {
      break;
    }
  }
  ++count;
  return true;
}

const ConversionEntry* ConversionTable::Find(std::string_view source) const {
  if (source.size() > kMaxAbbreviationLength) return nullptr;
  const std::uint64_t hash = HashOf(KeyOf(source));
  const std::uint16_t tag = TagOf(hash);
  for (std::size_t cell = HomeCell(hash);; cell = (cell + 1) & (kIndexSize - 1)) {
    const std::uint16_t held = index[cell];
    if (held == 0) return nullptr;
    if ((held & ~kSlotMask) != tag) continue;
    const ConversionEntry& entry = entries[(held & kSlotMask) - 1u];
    if (entry.Abbreviation() == source) return &entry;
  }
}

void ConversionTable::Prefetch(std::string_view likelySource) const {
  if (likelySource.size() > kMaxAbbreviationLength) return;
  const std::uint64_t hash = HashOf(KeyOf(likelySource));
  const std::uint16_t tag = TagOf(hash);
  for (std::size_t cell = HomeCell(hash);; cell = (cell + 1) & (kIndexSize - 1)) {
    const std::uint16_t held = index[cell];
    if (held == 0) return;
    if ((held & ~kSlotMask) == tag) {
      __builtin_prefetch(&entries[(held & kSlotMask) - 1u]);
      return;
    }
  }
}

ConversionLoadResult ReadConversionLines(LineReader& reader, ConversionTable& table) {
  std::string line;
  std::int32_t lineNumber = 1;  // comment lines are not counted
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (line.find("/*") != std::string::npos) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || space >= kEntryFieldSeparator) {
      return {ConversionLoad::kBadLine, lineNumber};
    }
    const std::string_view text(line);
    if (!table.Add(TrimBlanks(text.substr(0, space)), TrimBlanks(text.substr(space + 1)))) {
      return {ConversionLoad::kTooManyEntries, lineNumber};
    }
    ++lineNumber;
  }
  return {ConversionLoad::kLoaded, lineNumber};
}

void LoadConversionTable(ConversionTable& table) {
  LineReader reader;
  reader.Open("evfix.txt");
  if (TakeIoError() != 0) FatalStop("Error reading evfix.txt. Does it exist?");

  const ConversionLoadResult result = ReadConversionLines(reader, table);
  if (result.outcome == ConversionLoad::kBadLine) {
    FatalStop("Bad file evfix.txt, line: " + std::to_string(result.lineNumber));
  }
  if (result.outcome == ConversionLoad::kTooManyEntries) {
    FatalStop("Bad file evfix.txt, more than 4000 entries");
  }
  if (TakeIoError() != 0) FatalStop("Error reading conversion file");

  // Neither this line nor the close is checked: an error they leave is met
  // when the driver opens the input database.
  LineWriter& console = Console();
  console.Write("The conversion file evfix.txt read, ");
  console.WriteInteger(table.entryCount());
  console.Write(" lines.");
  console.EndLine();
  reader.Close();
}
