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
