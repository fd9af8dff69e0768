// white_rewrite_test.cpp: the White value rules, word by word and whole.
#include "whfix/white_rewrite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velmora {
namespace {

TEST(InitialsStart, LastByteAndTheCapitalsBeforeIt) {
  const struct {
    std::string_view word;
    std::size_t want;
  } cases[] = {
      {"GammaCD", 6},   {"Delta", 5}, {"XYZ", 1}, {"C.", 1},     {"C", 1},  {"GammaD.E.", 8},
      {"GammaCd", 6},   {"abc", 3},   {"aB", 2},  {"Ab", 1},     {"a1", 2}, {"O'NeilAB", 7},
      {"\xc4\xc5Z", 3}, {"ab-CD", 4}, {"AB", 1},  {"Ab\xc9", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word));
    EXPECT_EQ(c.want, InitialsStart(c.word));
  }
}

TEST(InitialsStart, WholeUtf8OrEscapeLastCharacter) {
  const struct {
    std::string_view word;
    std::size_t want;
  } cases[] = {
      {"СтукановскийВ", 25},  // a 2-byte last character
      {"ChXé", 3},            // with the capital before it
      {"СычовВП", 11},        // a Cyrillic capital is one too
      {"é", 1},               // a word of one character
      {"Ab€", 3},             // 3 bytes
      {"AB€", 1},
      {"x😀", 2},  // 4 bytes
      {"X😀", 1},
      {"a\xC0\x80", 3},          // overlong: the last byte alone
      {"a\xE0\x80\x80", 4},      // overlong 3-byte form
      {"a\xED\xA0\x80", 4},      // a surrogate
      {"a\xF4\x90\x80\x80", 5},  // above U+10FFFF
      {"a\xE2\x82", 3},          // cut short
      {"aB\x80", 2},             // a lone continuation byte
      {"\xD0", 1},
      {"Gamma\\\"", 6},  // an escape pair is one character
      {"GammaC\\\\", 6},
      {"\\\"", 1},
      {"Gamma\\\\\"", 8},  // the backslashes pair with each other
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word));
    EXPECT_EQ(c.want, InitialsStart(c.word));
  }
}

TEST(InitialsStart, CapitalsOfEveryScript) {
  const struct {
    std::string_view word, initials;
  } cases[] = {
      {"ГамзаГС", "ГС"},          // Cyrillic
      {"ΠαπαδόπουλοςΓΔ", "ΓΔ"},   // Greek
      {"KovácsÉÖ", "ÉÖ"},         // Latin with diacritics
      {"Abcǆx", "x"},             // the small letter of the titlecase one
      {"AbcǅXY", "ǅXY"},          // titlecase counts
      {"ГамзаAБ", "AБ"},          // a run of two scripts
      {"Gamma𝐀B", "𝐀B"},          // four bytes, Lu
      {"ΣΩ", "ΣΩ"},               // the whole word
      {"Gamma٣CD", "CD"},         // a digit of another script ends the run
      {"GammaⅧB", "B"},           // a Roman numeral is no letter (Nl)
      {"ГамзаѣГ", "Г"},           // a small letter ends the run
      {"Gamma\xC9\xC8", "\xC8"},  // one-byte capitals are no A to Z
      {"Gamma\xC9"
       "D",
       "D"},
      {"GammaC\xC9", "C\xC9"},  // the last byte, and A to Z before it
      {"Gamma\xD0\x93\x80"
       "C",
       "C"},  // a lone continuation byte ends the run
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word));
    const std::size_t k = InitialsStart(c.word);
    ASSERT_GE(k, 1u);
    EXPECT_EQ(c.initials, c.word.substr(k - 1));
  }
}

std::string Rewritten(const std::string& value) {
  WhiteWork work;
  std::string line = "[White \"" + value + "\"]";
  RewriteWhiteLine(line, work);
  return line;
}

TEST(RewriteWhiteLine, RegroupsSurnamesAndInitials) {
  const struct {
    std::string value, want;
  } cases[] = {
      {"Alpha, B.", "Alpha, B."},
      {"Alpha, B. GammaCD", "Alpha_Gamma, B._CD"},
      {"Alpha, B. GammaCD EpsilonF", "Alpha_Gamma_Epsilon, B._CD_F"},
      {"Alpha, B. Delta", "Alpha_Delt, B._a"},
      {"Alpha, B. XYZ", "Alpha_, B._XYZ"},
      {"Alpha, B. C.", "Alpha_, B._C."},
      {"Alpha, B. GammaD.E.", "Alpha_GammaD., B._E."},
      {"Alpha, B. GammaCd", "Alpha_Gamma, B._Cd"},
      {"Alpha GammaCD", "Alpha, GammaCD"},
      {"Alpha,", "Alpha"},
      {"Alpha,, B.", "Alpha,, B."},
      {"Alpha, B. Gamma,CD", "Alpha_Gamma,, B._CD"},
      {"Alpha_Gamma, B._CD", "Alpha_Gamma, B._CD"},
      {"", ""},
      {"  Alpha,   B.  GammaCD  ", "Alpha_Gamma, B._CD"},
      {"    ", ""},
      {",", ""},
      {", B.", ", B."},
      // One space, but not between two words.
      {" ", ""},
      {" Alpha", "Alpha"},
      {"Alpha, ", "Alpha"},
      {"Alpha,\t B.", "Alpha,\t, B."},  // the comma is not the last byte
      {"Брон, В.А. СтукановскийВ", "Брон_Стукановский, В.А._В"},
      {"Petrov, B. KovácsÉ SychovВП", "Petrov_Kovács_Sychov, B._É_ВП"},
      {"Брон, В.А. ГамзаГС", "Брон_Гамза, В.А._ГС"},
      {"Havel, J. ČernýŠ", "Havel_Černý, J._Š"},
      // An escape pair that ends a word is its last character, and every
      // value goes out a valid PGN string.
      {"Alpha, B. \\\"Gamma\\\"", "Alpha_\\\"Gamma, B._\\\""},
      {"Alpha, B. GammaC\\\\", "Alpha_Gamma, B._C\\\\"},
      {"Alpha, B. Gamma\"", "Alpha_Gamma, B._\\\""},  // a lone quote, escaped
      {"Alpha, B. Gamma\\", "Alpha_Gamma, B._\\\\"},  // a last lone backslash
      {"Alpha\\, B.", "Alpha\\, B."},                 // a pair before the comma stays one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ("[White \"" + c.want + "\"]", Rewritten(c.value));
  }
}

TEST(RewriteWhiteLine, MalformedLinesAreCutByPosition) {
  const struct {
    std::string line, want;
  } cases[] = {
      // Cut by position; a quote left in the value goes back escaped (the
      // driver sets blanks after the bracket aside before this).
      {"[White \"Alpha, B.\"] ", "[White \"Alpha, B.\\\"\"]"},
      {"[White x]", "\"[White\"]"},
      {"[White \"AB", "[White \"\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WhiteWork work;
    std::string line = c.line;
    RewriteWhiteLine(line, work);
    EXPECT_EQ(c.want, line);
  }
}

TEST(RewriteWhiteLine, NothingCarriesOverBetweenLines) {
  WhiteWork work;
  std::string first = "[White \"Alpha, B. GammaCD\"]";
  RewriteWhiteLine(first, work);
  std::string second = "[White \"Zeta\"]";
  RewriteWhiteLine(second, work);
  EXPECT_EQ("[White \"Zeta\"]", second);
}

// The short path against the general code: random lines of the bytes where
// the two could part (spaces alone and in runs, commas, capitals and small
// letters, tabs, quotes, backslashes, control and high bytes, empty values).
// Where the short path takes a line it writes what the general code writes;
// where it does not, it leaves the line as it was.
TEST(RewriteUsualWhiteLine, WritesWhatTheGeneralCodeWrites) {
  // A co-author word long enough that values of 64 bytes and more come often.
  static constexpr std::string_view kLong = "KubbelSarychevPlatovRinckTroitzkyMD";
  static constexpr std::string_view kPieces[] = {
      " ", "  ", ",", ".", "A",  "B",  "Z",  "a",    "z",    "Havel",    "CD",       "J.",   kLong,
      "-", "'",  "_", "0", "\t", "\"", "\\", "\x01", "\x7F", "\xC3\xA9", "\xD0\x91", "\x80", "]"};
  std::mt19937 random(20261213);
  std::size_t taken = 0;
  std::size_t takenLong = 0;         // values of 64 bytes or more: more than one word of marks
  std::size_t takenAsTheyStand = 0;  // lines the short path leaves as they were
  constexpr int kLines = 20000;
  for (int n = 0; n < kLines; ++n) {
    std::string value;
    const int pieces = static_cast<int>(random() % 12);
    // Most lines of usual bytes alone, so that the short path takes many.
    const std::size_t usual = n % 2 == 0 ? 13 : std::size(kPieces);
    for (int i = 0; i < pieces; ++i) value += kPieces[random() % usual];
    const std::string line = "[White " + std::string(random() % 3, ' ') + "\"" + value + "\"]";
    std::string shortPath = line;
    WhiteWork work;
    if (!RewriteUsualWhiteLine(shortPath, work)) {
      EXPECT_EQ(line, shortPath) << "changed a line it did not take";
      continue;
    }
    ++taken;
    if (value.size() >= 64) ++takenLong;
    if (shortPath == line) ++takenAsTheyStand;
    std::string general = line;
    WhiteWork fresh;
    RewriteAnyWhiteLine(general, fresh);
    EXPECT_EQ(general, shortPath) << "the line " << line;
  }
  EXPECT_GT(taken, kLines / 3u);
  EXPECT_GT(takenLong, kLines / 50u);
  EXPECT_GT(takenAsTheyStand, kLines / 50u);
}

}  // namespace
}  // namespace velmora
