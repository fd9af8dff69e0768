// utf8_test.cpp: the UTF-8 sequence that ends a text, and cuts that keep
// sequences whole.
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {

namespace {

TEST(Utf8SequenceAtEnd, TheSequenceThatEndsTheText) {
  const struct {
    std::string_view bytes;
    std::size_t want;
  } cases[] = {
      {"", 0},         {"a", 0}, {"aé", 2},        {"a€", 3},
      {"a😀", 4},       {"é", 2}, {"a\x82\xAC", 0}, {"\xE2\x82\xAC\xAC", 0},
      {"\xC0\x80", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(c.want, Utf8SequenceAtEnd(c.bytes));
  }
}

TEST(CutBeforeSplitSequence, LeavesASplitSequenceOutWhole) {
  const struct {
    std::string_view text;
    std::size_t limit;
    std::string_view want;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abcdef", 3, "abc"},
      {"abé", 3, "ab"},  // the cut would fall inside é
      {"abé", 4, "abé"},
      {"ab€x", 3, "ab"},  // inside a 3-byte sequence, after its first byte
      {"ab€x", 4, "ab"},  // ... and after its second
      {"ab€x", 5, "ab€"},
      {"a😀b", 4, "a"},                 // inside a 4-byte sequence
      {"a\xC3\xC3xyz", 2, "a\xC3"},    // a lone lead byte is cut as a byte
      {"a\xE0\x80\x80z", 2, "a\xE0"},  // no well-formed sequence: cut as bytes
      {"é", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(c.want, CutBeforeSplitSequence(c.text, c.limit));
  }
}

TEST(CharacterCount, AWellFormedSequenceIsOneCharacter) {
  const struct {
    std::string_view text;
    std::size_t want;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"Жук", 3},
      {"a€😀", 3},
      {"\xC9t\xE9", 3},         // one-byte code page: a byte each
      {"\xE2\x82", 2},          // a sequence cut short: its bytes
      {"\xC0\x80", 2},          // overlong
      {"\xED\xA0\x80", 3},      // a surrogate
      {"\xF4\x90\x80\x80", 4},  // above U+10FFFF
      {"\x80\x80Ж", 3},         // lone continuation bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(c.want, CharacterCount(c.text));
  }
}

TEST(CapitalAtEnd, CapitalsOfEveryScriptWhole) {
  const struct {
    std::string_view text;
    std::size_t want;
  } cases[] = {
      {"", 0},   {"aB", 1}, {"ab", 0},    {"aЖ", 2}, {"aж", 0}, {"aΩ", 2}, {"aǅ", 2},  // titlecase
      {"aℌ", 3},                           // a letterlike symbol, category Lu
      {"a𝐀", 4}, {"a٣", 0}, {"a\xC9", 0},  // a Latin-1 É is a byte, no capital
      {"aẞ", 3},                           // capital sharp s, Lu
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(c.want, CapitalAtEnd(c.text));
  }
}

}  // namespace

}  // namespace velmora
