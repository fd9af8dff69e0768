// tag_line_test.cpp: the positional tag-line view and the word walk.
#include "core/text/tag_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {

namespace {

struct Split {
  std::string head;
  std::string value;
};

// Seeds the cursor with text from an earlier line, so each case also shows that the split replaces
// it. The value is read from `start` on, because the cursor's text still holds the head's bytes
// before that point.
Split SplitOf(std::string line) {
  WordCursor cursor;
  cursor.text = "left over from an earlier line";
  SplitTagLine(line, cursor);
  return {line, cursor.text.substr(cursor.start)};
}

// Wraps the value as `[x "value"]`, so the positional cut (after the first quote, up to two bytes
// before the end) yields exactly `value`. The words are collected until NextWord gives false.
std::vector<std::string> WordsOf(std::string value) {
  WordCursor cursor;
  std::string line = "[x \"";
  line.append(value).append("\"]");
  SplitTagLine(line, cursor);
  std::vector<std::string> words;
  std::string_view word;
  while (NextWord(cursor, word)) words.emplace_back(word);
  EXPECT_FALSE(NextWord(cursor, word));  // stays drained
  return words;
}

// Cases that are not well-formed show the cut is purely positional. "[Event x]" has no quote, so
// the head is empty and the value runs from byte 0 to two before the end: "[Event ". For "[Event
// \"Alpha" the quote is at 7 and the line has 13 bytes, so the value spans 13 - 8 - 2 = 3 bytes:
// "Alp". "ab" is too short to hold any value.
TEST(SplitTagLine, CutsByPositionOnly) {
  const struct {
    std::string line, head, value;
  } cases[] = {
      {"[Event \"Alpha 1990\"]", "[Event ", "Alpha 1990"},
      {"[White \"\"]", "[White ", ""},
      {"[Event x]", "", "[Event "},
      {"[Event \"AB", "[Event ", ""},
      {"[Event \"Alpha", "[Event ", "Alp"},
      {"[Event \"x\"] ", "[Event ", "x\""},
      {"[Event \"a\\\"b\"]", "[Event ", "a\\\"b"},
      {"\"ab\"]", "", "ab"},
      {"", "", ""},
      {"\"", "", ""},
      {"ab", "", ""},
      {"abc", "", "a"},
      {"[Event \"", "[Event ", ""},
      {"[Event \"\"", "[Event ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Split split = SplitOf(c.line);
    EXPECT_EQ(c.head, split.head);
    EXPECT_EQ(c.value, split.value);
  }
}

// Each line is split, then rebuilt from its own value. "[Event x]" has an empty head and the value
// "[Event ", so it comes back as a quoted value with no head.
TEST(RebuildTagLine, WellFormedLineComesBackUnchanged) {
  const struct {
    std::string line, rebuilt;
  } cases[] = {
      {"[Event \"Alpha 1990\"]", "[Event \"Alpha 1990\"]"},
      {"[White \"\"]", "[White \"\"]"},
      {"[Event x]", "\"[Event \"]"},
      // Cut by position, a blank after the bracket leaves a quote in the
      // value, which goes back escaped (the driver sets such blanks aside).
      {"[Event \"x\"] ", "[Event \"x\\\"\"]"},
      {"[Event \"a\\\"b\"]", "[Event \"a\\\"b\"]"},
      {"[Event \"a\\\\\"]", "[Event \"a\\\\\"]"},
      {"[Event \"a\"b\"]", "[Event \"a\\\"b\"]"},  // a lone quote inside
      {"[Event \"a\\\"]", "[Event \"a\\\\\"]"},    // a last lone backslash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    WordCursor cursor;
    SplitTagLine(line, cursor);
    const std::string value = cursor.text.substr(cursor.start);
    RebuildTagLine(line, value);
    EXPECT_EQ(c.rebuilt, line);
  }
}

// Blanks (bytes 0 to 32) are trimmed around words, but only ' ' separates them. A tab therefore
// stays inside "Alpha\tB.", while \x01 between spaces is skipped. Bytes 127 and 0xA0 are not
// blanks, so they form words.
TEST(NextWord, SplitsAtSpacesAfterTrimming) {
  using Words = std::vector<std::string>;
  const struct {
    std::string value;
    Words want;
  } cases[] = {
      {"Alpha 1990", {"Alpha", "1990"}},
      {"", {}},
      {"  Alpha   B.  ", {"Alpha", "B."}},
      {"   ", {}},
      {"\t\r\n", {}},
      {"Alpha ", {"Alpha"}},
      {"Alpha\tB. C", {"Alpha\tB.", "C"}},
      {"Alpha\t C", {"Alpha\t", "C"}},
      {"a \x01 b", {"a", "b"}},
      {"\x7f \xa0", {"\x7f", "\xa0"}},
      {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const Words words = WordsOf(c.value);
    EXPECT_EQ(c.want, words);
    // Every word must keep NextWord's promise: it is non-empty and does not start with a blank.
    for (const std::string& w : words) {
      ASSERT_FALSE(w.empty());
      EXPECT_FALSE(IsBlank(static_cast<unsigned char>(w[0])));
    }
  }
}

// 20000 words, each with two spaces after it, then 100000 trailing spaces. This exercises the walk
// over a long value, where NextWord drops the trailing blanks once. It checks the count and the
// order at both ends.
TEST(NextWord, LongValueWithManyWords) {
  std::string value;
  for (int i = 0; i < 20000; ++i) value.append("w").append(std::to_string(i)).append("  ");
  value += std::string(100000, ' ');
  const std::vector<std::string> words = WordsOf(value);
  ASSERT_EQ(20000u, words.size());
  EXPECT_EQ("w0", words.front());
  EXPECT_EQ("w19999", words.back());
}

// Only bytes 0 to 32, NUL included, are stripped. 0x7F and bytes of 0x80 and above stay even at
// the edges.
TEST(TrimBlanks, StripsLowBytesOnly) {
  const struct {
    std::string_view in, want;
  } cases[] = {
      {"", ""},
      {"  \t word \r", "word"},
      {std::string_view("\0a\0", 3), "a"},
      {"\x7f"
       "\xa0",
       "\x7f"
       "\xa0"},
      {" a b ", "a b"},
      {"\x20\x1f\x01", ""},
      {"\x80 ", "\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    EXPECT_EQ(c.want, TrimBlanks(c.in));
  }
}

// A tag line as the driver hands it over: cut to `head"value"]`, with what
// followed its `]` set aside; "" for a line that is no tag line.
struct Shaped {
  std::string line, tail;
};

// A tail seeded with "left over" shows that SetTailAside replaces it. A cut line always ends in
// `]`, so the empty result for a non-tag line can't be confused with a real cut.
Shaped ShapeOf(std::string line, std::size_t prefixLength) {
  TagShape shape;
  if (!FindTagShape(line, prefixLength, shape)) return {"", ""};
  std::string tail = "left over";
  SetTailAside(line, shape, tail);
  return {line, tail};
}

// The prefix length 7 is that of both "[Event " and "[White ". In "[Event \"a\" b\"] c" the quote
// at 9 is followed by " b", not a bracket, so it stays in the value. The quote at 12 is followed
// by `]`, so it closes, and the tail " c" starts at 14.
TEST(FindTagShape, TagLinesAndWhatFollowsThem) {
  const struct {
    std::string line;
    std::string cut, tail;
  } cases[] = {
      {"[Event \"ChR-309\"]", "[Event \"ChR-309\"]", ""},
      {"[Event \"\"]", "[Event \"\"]", ""},
      {"[Event \"ChR#1\"] ", "[Event \"ChR#1\"]", " "},
      {"[White \"x\"]\t \x01", "[White \"x\"]", "\t \x01"},
      {"[Event \"ChR-309\"] [Site \"Riga\"]", "[Event \"ChR-309\"]", " [Site \"Riga\"]"},
      {"[Event \"EBu#2\"] ; note", "[Event \"EBu#2\"]", " ; note"},
      {"[Event \"EBu#2\"]x", "[Event \"EBu#2\"]", "x"},
      // Blanks before the first quote stay in the head; blanks between the
      // closing quote and the bracket go.
      {"[Event   \"a\"]", "[Event   \"a\"]", ""},
      {"[Event \"XY\" ]", "[Event \"XY\"]", ""},
      {"[Event \"XY\"\t\x01]  ", "[Event \"XY\"]", "  "},
      // A quote that no bracket follows stays in the value; an escape pair
      // never closes it.
      {"[Event \"a\"b\"]", "[Event \"a\"b\"]", ""},
      {"[Event \"a\" b\"] c", "[Event \"a\" b\"]", " c"},
      {"[Event \"a\\\"b\"]", "[Event \"a\\\"b\"]", ""},
      {"[Event \"a\\\\\"]", "[Event \"a\\\\\"]", ""},
      {"[White \"Smith\\\"] [Black \"Jones\"]", "[White \"Smith\\\"] [Black \"Jones\"]", ""},
      {"[Event \"a\"] \"b\"]", "[Event \"a\"]", " \"b\"]"},
      // Not tag lines.
      {"[Event ChR-309]", "", ""},
      {"[Event \"ChR-309]", "", ""},
      {"[Event \"]", "", ""},
      {"[Event \"", "", ""},
      {"[Event ", "", ""},
      {"[Event \"XY#3\\\"]", "", ""},
      {"[Event \"a\\\"", "", ""},
      {"[Event EBu#2] [Site \"ABC\"]", "", ""},
      {"[Event x\"a\"]", "", ""},
      {"[Event \"a\" x]", "", ""},
      {"[Event \"a\"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Shaped shaped = ShapeOf(c.line, 7);
    EXPECT_EQ(c.cut, shaped.line);
    EXPECT_EQ(c.tail, shaped.tail);
  }
}

// Blanks lie on both sides of the value's quotes. The open quote is at 8, after the two blanks,
// and the close quote at 12. The bracket is at 14 after one blank, so the tail starts at 15, just
// past it.
TEST(FindTagShape, PartsLieWhereTheRuleSays) {
  TagShape shape;
  ASSERT_TRUE(FindTagShape("[Event  \"a b\" ] x", 7, shape));
  EXPECT_EQ(8u, shape.openQuote);
  EXPECT_EQ(12u, shape.closeQuote);
  EXPECT_EQ(15u, shape.tailStart);
}

}  // namespace

}  // namespace velmora
