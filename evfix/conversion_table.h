// conversion_table.h: the abbreviations of the conversion file evfix.txt with
// their full source names, in file order, and the loader of that file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "line_file.h"

inline constexpr std::size_t kMaxConversionEntries = 4000;
inline constexpr std::size_t kMaxAbbreviationLength = 4;
inline constexpr std::size_t kMaxFullNameLength = 150;

// One row of the table; texts are held in place, so loading allocates nothing
// per entry.
struct ConversionEntry {
  std::uint8_t abbreviationLength = 0;
  std::uint8_t fullNameLength = 0;
  char abbreviation[kMaxAbbreviationLength] = {};
  char fullName[kMaxFullNameLength] = {};

  [[nodiscard]] std::string_view Abbreviation() const { return {abbreviation, abbreviationLength}; }
  [[nodiscard]] std::string_view FullName() const { return {fullName, fullNameLength}; }
};

class ConversionTable {
 public:
  // Reserves every slot and the index once, for the whole run.
  ConversionTable();

  // Stores the next entry; longer texts are cut to their field's size. False,
  // storing nothing, when all slots are taken.
  bool Add(std::string_view abbreviation, std::string_view fullName);

  // The first entry in file order whose abbreviation equals `source` byte for
  // byte, or null; answered from the index, never by a scan.
  [[nodiscard]] const ConversionEntry* Find(std::string_view source) const;

  [[nodiscard]] std::int32_t entryCount() const { return count; }
  // Slot `slot`, counted from 0.
  [[nodiscard]] const ConversionEntry& Entry(std::size_t slot) const { return entries[slot]; }

 private:
  std::unique_ptr<ConversionEntry[]> entries;
  std::int32_t count = 0;
  // Open addressing over the abbreviations: each holds the slot of the first
  // entry with that abbreviation, or -1 where the index cell is free.
  std::unique_ptr<std::int16_t[]> index;
};

enum class ConversionLoad { kLoaded, kBadLine, kTooManyEntries };

struct ConversionLoadResult {
  ConversionLoad outcome = ConversionLoad::kLoaded;
  std::int32_t lineNumber = 0;  // the non-comment line that stopped the load
};

// Reads conversion lines from `reader` into `table` until the end or the
// first line that stops the load. Read errors are left pending.
ConversionLoadResult ReadConversionLines(LineReader& reader, ConversionTable& table);

// The start of an evfix run: loads evfix.txt from the current directory and
// reports the entry count, or stops the run with the file's message.
void LoadConversionTable(ConversionTable& table);
