// utf8_sequence_test.cpp: the well-formed UTF-8 multi-byte sequences.
#include "core/base/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {

namespace {

// Each case pairs bytes with the length expected. The cases cover each lead's limits on the second
// byte, cut-off and stray bytes, and text after a sequence, which is not counted.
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
  // The trace prints the case's bytes, so a failing expectation names its case.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(c.want, Utf8SequenceAtStart(c.bytes));
  }
}

}  // namespace

}  // namespace velmora
