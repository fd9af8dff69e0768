// line_scan_test.cpp: every search for the end of a plain run and every copy
// that adds CRs, portable and vector ones, against the rule written byte by
// byte (test_support/byte_rules.h), on random bytes rich in line ends and
// prefix bytes.
#include "core/io/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "test_support/byte_rules.h"

namespace velmora {

namespace {

TEST(NextPlainRunStop, EverySearchFollowsTheRule) {
  const char alphabet[] = {'\r', '\n', '[', 'E', 'x', ' ', '\r', '\n', 'x', 'x', 'x', 'x'};
  std::mt19937 random(1);
  const std::vector<PlainRunStopSearch> searches = PlainRunStopSearches();
  ASSERT_GE(searches.size(), 1u);
  EXPECT_STREQ("portable", searches[0].name);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 200, 'x');
    for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
    // Mostly CR LF line ends, so runs grow long enough for the vector steps.
    if (round % 2 == 0) {
      for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r') bytes[i + 1] = '\n';
      }
    }
    for (std::size_t from = 0; from < bytes.size(); from += 1 + random() % 7) {
      const std::size_t limit = bytes.size() - random() % (bytes.size() - from + 1) / 4;
      for (const bool loneLfStops : {false, true}) {
        SCOPED_TRACE(testing::Message() << "round " << round << " from " << from << " limit "
                                        << limit << " lone LF stops " << loneLfStops);
        const std::size_t want = PlainRunStopByRule(bytes, from, limit, '[', 'E', loneLfStops);
        EXPECT_EQ(want, NextPlainRunStop(bytes.data(), from, limit, '[', 'E', loneLfStops));
        for (const PlainRunStopSearch& search : searches) {
          EXPECT_EQ(want, search.search(bytes.data(), from, limit, '[', 'E', loneLfStops))
              << search.name;
        }
      }
    }
  }
}

// Where a tag line taken from the buffer ends: the first CR, LF or `[`,
// never a byte at or past the limit.
TEST(NextLineEndOrBracket, EverySearchFindsTheFirstLineEndOrBracket) {
  const char alphabet[] = {'\r', '\n', '[', ']', 'x', ' ', '"', '\xEF', 'x', 'x', 'x', 'x'};
  std::mt19937 random(2);
  const std::vector<LineEndOrBracketSearch> searches = LineEndOrBracketSearches();
  ASSERT_GE(searches.size(), 1u);
  EXPECT_STREQ("portable", searches[0].name);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 100, 'x');
    for (char& c : bytes) c = random() % 4 == 0 ? alphabet[random() % sizeof alphabet] : 'x';
    for (std::size_t from = 0; from <= bytes.size(); ++from) {
      const std::size_t limit = from + random() % (bytes.size() - from + 1);
      std::size_t want = from;
      while (want < limit && bytes[want] != '\r' && bytes[want] != '\n' && bytes[want] != '[') {
        ++want;
      }
      // A copy on the heap that ends at the limit, so that a read past it
      // would be seen by the sanitizers.
      const std::vector<char> exact(bytes.begin(), bytes.begin() + static_cast<long>(limit));
      EXPECT_EQ(want, NextLineEndOrBracket(exact.data(), from, limit));
      for (const LineEndOrBracketSearch& search : searches) {
        EXPECT_EQ(want, search.search(exact.data(), from, limit)) << search.name;
      }
    }
  }
}

TEST(NextPlainRunStop, EdgesOfTheRange) {
  const struct {
    std::string bytes;
    bool loneLfStops;
    std::size_t want;
  } cases[] = {
      {"[Event x\r\nabc\r", false, 14},  // a prefix at the start, a CR at the limit
      {"abc\rdef\r\n[Event", false, 3},
      {"abc\r\n[Event", false, 5},
      {"ab\ncd\r\n", false, 7},
      {"ab\ncd\r\n", true, 2},  // the lone LF after a CR LF line file's first line
      {"\nab", true, 0},        // at the start: a lone LF
      {"ab\r\n\n", true, 4},
      {"x\n[Event\n", false, 2},  // a line start after a lone LF
  };
  for (const PlainRunStopSearch& search : PlainRunStopSearches()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << search.name << " " << c.bytes);
      EXPECT_EQ(c.want, search.search(c.bytes.data(), 0, c.bytes.size(), '[', 'E', c.loneLfStops));
    }
  }
}

TEST(TallyPlainLines, EveryTallyFollowsTheRule) {
  const char alphabet[] = {'\r', '\n',   '\r',   '\n', '[', 'E', 'e', 'W', ' ', '\t',
                           '\0', '\x80', '\xD0', 'x',  'x', 'x', 'x', 'x', 'x', 'x'};
  std::mt19937 random(3);
  const std::vector<LineTallyKind> tallies = LineTallies();
  ASSERT_GE(tallies.size(), 1u);
  EXPECT_STREQ("portable", tallies[0].name);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 300, 'x');
    // Rare odd bytes and line starts that need a look, so that the vector
    // steps run long between them.
    for (char& c : bytes) c = random() % 8 ? alphabet[random() % sizeof alphabet] : 'x';
    if (round % 2 == 0) {
      for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r') bytes[i + 1] = '\n';
      }
    }
    if (round % 3 == 0 && !bytes.empty()) bytes.back() = '\n';
    for (std::size_t from = 0; from <= bytes.size(); from += 1 + random() % 9) {
      const std::size_t limit = bytes.size() - random() % (bytes.size() - from + 1) / 4;
      for (const char letter : {'E', 'w'}) {
        SCOPED_TRACE(testing::Message() << "round " << round << " from " << from << " limit "
                                        << limit << " letter " << letter);
        const LineTallyByRule want = TallyLinesByRule(bytes, from, limit, letter);
        for (const LineTallyKind& kind : tallies) {
          const LineTally got = kind.tally(bytes.data(), from, limit, letter);
          EXPECT_EQ(want.stop, got.stop) << kind.name;
          EXPECT_EQ(want.lfs, got.lfs) << kind.name;
          EXPECT_EQ(want.crLfs, got.crLfs) << kind.name;
        }
      }
    }
  }
}

TEST(TallyPlainLines, LongPlainRunsAndWhereTheyStop) {
  // Twenty CR LF lines, then a line that needs a look, at every offset, so
  // that the stop falls into every lane of a vector step.
  std::string plain;
  for (int i = 0; i < 20; ++i) plain += "1.e4 e5 2.Nf3\r\n";
  const std::string looks[] = {"[ECO \"C20\"]\r\n", "[event \"x\"]\r\n", " [Event\r\n",
                               "Nagy \xC3\xA9\r\n", std::string("a\0b\r\n", 5)};
  for (const LineTallyKind& kind : LineTallies()) {
    for (const std::string& look : looks) {
      for (std::size_t pad = 0; pad < 40; ++pad) {
        const std::string bytes = std::string(pad, 'x') + "\n" + plain + look + plain;
        SCOPED_TRACE(testing::Message() << kind.name << " pad " << pad << " " << look);
        const LineTally got = kind.tally(bytes.data(), 0, bytes.size(), 'E');
        EXPECT_EQ(pad + 1 + plain.size(), got.stop);
        EXPECT_EQ(21u, got.lfs);
        EXPECT_EQ(20u, got.crLfs);
      }
    }
  }
}

TEST(CopyAddingCr, EveryCopyFollowsTheRule) {
  const char alphabet[] = {'\r', '\n', '\n', 'x', 'y', '\n', 'z', 'w'};
  std::mt19937 random(2);
  const std::vector<CrCopy> copies = CrCopies();
  EXPECT_GE(copies.size(), 1u);
  for (int round = 0; round < 3000; ++round) {
    std::string in(random() % 300, 'x');
    for (char& c : in) c = alphabet[random() % sizeof alphabet];
    const char before = random() % 2 ? '\r' : 'x';
    const std::string want = WithCrBeforeLoneLf(in, before);
    for (const CrCopy& copy : copies) {
      SCOPED_TRACE(testing::Message() << "round " << round << " " << copy.name);
      std::string out(2 * in.size() + 128, '#');
      const std::size_t written = copy.copy(in.data(), in.size(), out.data(), before);
      EXPECT_EQ(want, out.substr(0, written));
    }
  }
}

TEST(HasPrefix, EveryLengthAndEveryDifferingByte) {
  const std::string prefix = "[White Alpha";
  for (std::size_t n = 0; n <= prefix.size(); ++n) {
    const std::string_view p(prefix.data(), n);
    std::string bytes = prefix;
    SCOPED_TRACE(n);
    EXPECT_TRUE(HasPrefix(bytes.data(), p));
    for (std::size_t i = 0; i < n; ++i) {
      bytes[i] ^= 0x20;
      EXPECT_FALSE(HasPrefix(bytes.data(), p)) << "byte " << i;
      bytes[i] ^= 0x20;
    }
  }
}

}  // namespace

}  // namespace velmora
