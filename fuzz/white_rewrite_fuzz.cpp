// white_rewrite_fuzz.cpp: RewriteWhiteLine on arbitrary lines, against the
// regrouping rules written out plainly, capitals of every script among them,
// and its short path for the usual line against the general code.
// The value written, taken from the line by position, must be a valid PGN
// string; a value that is valid UTF-8 must come out valid UTF-8. The input is
// also taken for what follows "[White " in a line, as the driver takes it: a
// tag line is rewritten with what followed its `]` written back unchanged,
// and any other line is found no tag line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/pgn_string.h"
#include "core/text/tag_line.h"
#include "core/text/utf8.h"
#include "fuzz_support.h"
#include "whfix/white_rewrite.h"

namespace velmora {
namespace {

// The code points of general category Lu or Lt, read from the Unicode
// Character Database of the system (Debian's unicode-data); empty where it
// is not installed.
std::vector<bool> CapitalsOfTheDatabase() {
  std::vector<bool> capitals;
  const std::string data = ReadBytes("/usr/share/unicode/UnicodeData.txt");
  if (data.empty()) return capitals;
  capitals.assign(0x110000, false);
  for (std::size_t at = 0; at < data.size();) {
    std::size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    const std::string_view row(data.data() + at, end - at);
    at = end + 1;
    // code;name;category;...
    const std::size_t first = row.find(';');
    const std::size_t second = row.find(';', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view category = row.substr(second + 1, 2);
    if (category != "Lu" && category != "Lt") continue;
    const unsigned long code = std::stoul(std::string(row.substr(0, first)), nullptr, 16);
    if (code < capitals.size()) capitals[code] = true;
  }
  return capitals;
}

// Whether a code point is a capital, Lu or Lt, by the database. Without the
// database, the programs' own table answers, and only the walk over the
// word below is checked here (the table itself is checked against the
// database where it is installed, by UnicodeCapitalsTable).
bool ReferenceIsCapital(long code) {
  static const std::vector<bool> capitals = CapitalsOfTheDatabase();
  if (capitals.empty()) return IsCapitalCodePoint(static_cast<char32_t>(code));
  return capitals[static_cast<std::size_t>(code)];
}

// The 1-based position where the initials of a word begin: its last
// character (a UTF-8 sequence or escape pair is one) and the run of capitals
// right before it: A to Z, or a well-formed UTF-8 multi-byte sequence whose
// code point is Lu or Lt, taken whole. Any other byte, one that is no part of
// a well-formed sequence among them (one-byte code pages), ends the run.
std::size_t ReferenceInitialsStart(const std::string& w) {
  std::size_t k = w.size() - ReferenceLastCharacterLength(w) + 1;
  while (k > 1) {
    const std::string_view before(w.data(), k - 1);
    if (before.back() >= 'A' && before.back() <= 'Z') {
      --k;
      continue;
    }
    // The well-formed sequence that ends right before, if any.
    std::size_t n = 2;
    long code = -1;
    for (; n <= 4 && n <= before.size(); ++n) {
      code = ReferenceCodePoint(before.substr(before.size() - n), n);
      if (code >= 0) break;
    }
    if (code < 0 || !ReferenceIsCapital(code)) break;
    k -= n;
  }
  return k;
}

std::string ReferenceValue(const std::string& value) {
  std::string surnames, initials;
  const std::vector<std::string> words = ReferenceWords(value);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string w = words[i];
    if (i == 0) {
      if (w.back() == ',') w.pop_back();
      surnames = w;
    } else if (i == 1) {
      initials = w;
    } else {
      const std::size_t k = ReferenceInitialsStart(w);
      surnames += "_" + w.substr(0, k - 1);
      initials += "_" + w.substr(k - 1);
    }
  }
  return initials.empty() ? surnames : surnames + ", " + initials;
}

int TestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);
  static WhiteWork work;  // one for the whole run, as in the program
  std::string line = original;
  RewriteWhiteLine(line, work);
  const ReferenceSplit split = SplitByRule(original);
  const std::string value = ReferenceValue(split.value);
  const std::string pgnValue = ReferencePgnString(value);
  FUZZ_CHECK(line == split.head + "\"" + pgnValue + "\"]");
  const ReferenceSplit written = SplitByRule(line);
  FUZZ_CHECK(IsPgnString(written.value));
  FUZZ_CHECK(IsPgnString(written.value));
  if (IsValidUtf8(split.value)) FUZZ_CHECK(IsValidUtf8(written.value));

  // The short path writes what the general code writes wherever it takes
  // the line, and leaves any other line as it was.
  std::string shortPath = original;
  if (RewriteUsualWhiteLine(shortPath, work)) {
    std::string general = original;
    RewriteAnyWhiteLine(general, work);
    FUZZ_CHECK(shortPath == general);
  } else {
    FUZZ_CHECK(shortPath == original);
  }

  // Each word's initials begin where the rule says.
  for (const std::string& w : ReferenceWords(split.value)) {
    FUZZ_CHECK(InitialsStart(w) == ReferenceInitialsStart(w));
  }

  // A value as written, in the form "S, I" with no blank but that one space
  // and I not empty, comes back unchanged.
  const std::size_t comma = pgnValue.find(", ");
  std::size_t blanks = 0;
  for (const char c : pgnValue) blanks += static_cast<unsigned char>(c) <= 32 ? 1 : 0;
  if (comma != std::string::npos && blanks == 1 && comma + 2 < pgnValue.size()) {
    std::string again = "[White \"" + pgnValue + "\"]";
    RewriteWhiteLine(again, work);
    FUZZ_CHECK(again == "[White \"" + pgnValue + "\"]");
  }

  // The input after the prefix, as the driver takes such a line.
  const std::string whole = "[White " + original;
  const ReferenceShape byRule = ReferenceTagShape(whole, 7);
  TagShape shape;
  FUZZ_CHECK(FindTagShape(whole, 7, shape) == byRule.found);
  if (byRule.found) {
    FUZZ_CHECK(byRule.SameParts(shape));
    std::string cut = whole;
    std::string tail;
    SetTailAside(cut, shape, tail);
    RewriteWhiteLine(cut, work);
    const std::string tagValue =
        whole.substr(byRule.openQuote + 1, byRule.closeQuote - byRule.openQuote - 1);
    FUZZ_CHECK(cut + tail == whole.substr(0, byRule.openQuote) + "\"" +
                                 ReferencePgnString(ReferenceValue(tagValue)) + "\"]" +
                                 whole.substr(byRule.tailStart));
  }
  return 0;
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::TestOneInput(data, size);
}
