// pgn_string_test.cpp: values made valid PGN strings, and the escape pair at
// a word's end.
#include "core/text/pgn_string.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "test_support/byte_rules.h"

namespace velmora {

namespace {

TEST(AppendPgnString, EscapesLoneQuotesAndAFinalBackslash) {
  const struct {
    std::string_view in, want;
  } cases[] = {
      {"", ""},
      {"Chess Review#1", "Chess Review#1"},
      {"Magyar \"Benedek-60\"", "Magyar \\\"Benedek-60\\\""},
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"a\\", "a\\\\"},
      {"\\\"", "\\\""},        // a pair stays
      {"\\\\", "\\\\"},        // so does this one
      {"\\\\\\", "\\\\\\\\"},  // a pair, then a last lone backslash
      {"\\\"\"", "\\\"\\\""},  // a pair, then a lone quote
      {"a\\b", "a\\b"},        // any byte after a backslash makes a pair
      {"a\\ \"", "a\\ \\\""},
      {"\"\"", "\\\"\\\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    std::string out = "head";
    AppendPgnString(out, c.in);
    EXPECT_EQ("head" + std::string(c.want), out);
    EXPECT_TRUE(IsPgnString(c.want));
    EXPECT_EQ(c.in != c.want, PgnStringChanges(c.in));
  }
}

TEST(IsPgnString, PairsReadLeftToRight) {
  const struct {
    std::string_view value;
    bool valid;
  } cases[] = {
      {"", true},    {"abc", true}, {"\\\"", true},  {"\\\\", true},    {"a\\b", true},
      {"\"", false}, {"\\", false}, {"a\"b", false}, {"\\\\\"", false}, {"\\\\\\", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.valid, IsPgnString(c.value)) << c.value;
  }
}

TEST(AppendPgnString, AlwaysGivesAValidStringAndKeepsValidOnes) {
  const char alphabet[] = {'"', '\\', 'a', ' ', '\\'};
  std::mt19937 random(5);
  for (int round = 0; round < 5000; ++round) {
    std::string value(random() % 12, 'a');
    for (char& c : value) c = alphabet[random() % sizeof alphabet];
    SCOPED_TRACE(value);
    std::string out;
    AppendPgnString(out, value);
    EXPECT_TRUE(IsPgnString(out));
    if (IsPgnString(value)) {
      EXPECT_EQ(value, out);
    }
  }
}

TEST(EscapePairAtEnd, OnlyAPairThatTheWordsBytesMake) {
  const struct {
    std::string_view word;
    std::size_t want;
  } cases[] = {
      {"\\\"", 2},    {"Gamma\\\"", 2}, {"a\\\\", 2}, {"a\\\\\\\"", 2},
      {"a\\\\\"", 0},  // the backslashes pair with each other
      {"a\\\\\\", 0},  // so the last one stands alone
      {"\"", 0},      {"\\", 0},        {"ab", 0},    {"a\\b", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, EscapePairAtEnd(c.word)) << c.word;
  }
}

}  // namespace

}  // namespace velmora
