// utf8_test.cpp: well-formed UTF-8 sequences and cuts that keep them whole.
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {

namespace {

TEST(Utf8SequenceAtStart, WellFormedSequencesOnly) {
  const struct {
    std::string_view bytes;
    std::size_t want;
  } cases[] = {
      {"", 0},
      {"a", 0},
      {"\xC2\x80", 2},
      {"\xDF\xBF", 2},
      {"\xC1\xBF", 0},  // overlong
      {"\xC2", 0},
      {"\xC2\x41", 0},
      {"\x80\x80", 0},
      {"\xE0\xA0\x80", 3},
      {"\xE0\x9F\xBF", 0},  // overlong
      {"\xED\x9F\xBF", 3},
      {"\xED\xA0\x80", 0},  // a surrogate
      {"\xEF\xBF\xBF", 3},
      {"\xE2\x82", 0},
      {"\xF0\x90\x80\x80", 4},
      {"\xF0\x8F\xBF\xBF", 0},  // overlong
      {"\xF4\x8F\xBF\xBF", 4},
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
      {"\xC3\xA9xyz", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(c.want, Utf8SequenceAtStart(c.bytes));
  }
}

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

}  // namespace

}  // namespace velmora
