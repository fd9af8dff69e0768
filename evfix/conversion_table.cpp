// conversion_table.cpp: the conversion table, its index and the loader of
// evfix.txt. A comment line holds "/*" anywhere; an entry line has its first
// space within its first five bytes; any other line is bad.
#include "conversion_table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "run_rewrite.h"
#include "tag_line.h"

namespace {

constexpr std::size_t kIndexSize = 8192;  // a power of two, twice the slots
constexpr std::size_t kEntryFieldSeparator = 5;  // the first space may stand at 1 to 5

// An abbreviation of at most four bytes, with its length, as one number.
std::uint64_t KeyOf(std::string_view abbreviation) {
  std::uint64_t key = abbreviation.size();
  for (const char c : abbreviation) key = (key << 8) | static_cast<unsigned char>(c);
  return key;
}

std::size_t HomeCell(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 51) & (kIndexSize - 1);
}

}  // namespace

ConversionTable::ConversionTable()
    : entries(std::make_unique<ConversionEntry[]>(kMaxConversionEntries)),
      index(std::make_unique<std::int16_t[]>(kIndexSize)) {
  std::fill_n(index.get(), kIndexSize, static_cast<std::int16_t>(-1));
}

bool ConversionTable::Add(std::string_view abbreviation, std::string_view fullName) {
  if (static_cast<std::size_t>(count) == kMaxConversionEntries) return false;
  ConversionEntry& entry = entries[static_cast<std::size_t>(count)];
  abbreviation = abbreviation.substr(0, kMaxAbbreviationLength);
  fullName = fullName.substr(0, kMaxFullNameLength);
  std::memcpy(entry.abbreviation, abbreviation.data(), abbreviation.size());
  entry.abbreviationLength = static_cast<std::uint8_t>(abbreviation.size());
  std::memcpy(entry.fullName, fullName.data(), fullName.size());
  entry.fullNameLength = static_cast<std::uint8_t>(fullName.size());

  // Only the first entry of an abbreviation goes into the index: a later
  // duplicate is stored but never found, as in a scan in file order.
  const std::uint64_t key = KeyOf(abbreviation);
  for (std::size_t cell = HomeCell(key);; cell = (cell + 1) & (kIndexSize - 1)) {
    const std::int16_t slot = index[cell];
    if (slot < 0) {
      index[cell] = static_cast<std::int16_t>(count);
      break;
    }
    if (entries[static_cast<std::size_t>(slot)].Abbreviation() == abbreviation) break;
  }
  ++count;
  return true;
}

const ConversionEntry* ConversionTable::Find(std::string_view source) const {
  if (source.size() > kMaxAbbreviationLength) return nullptr;
  for (std::size_t cell = HomeCell(KeyOf(source));; cell = (cell + 1) & (kIndexSize - 1)) {
    const std::int16_t slot = index[cell];
    if (slot < 0) return nullptr;
    const ConversionEntry& entry = entries[static_cast<std::size_t>(slot)];
    if (entry.Abbreviation() == source) return &entry;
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
