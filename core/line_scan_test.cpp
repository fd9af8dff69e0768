// line_scan_test.cpp: the vector search for the end of a plain run against
// the line-by-line one, on random bytes rich in line ends and prefix bytes.
#include "line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using Search = std::size_t (*)(const char*, std::size_t, std::size_t, char, char);

// The first stop that the reader would accept: a bare CR, or a line start
// after CR LF that holds the two prefix bytes.
std::size_t FirstTrueStop(Search search, const std::string& bytes, std::size_t start) {
  const std::size_t limit = bytes.size();
  for (std::size_t from = start;;) {
    const std::size_t k = search(bytes.data(), from, limit, '[', 'E');
    if (k == limit || bytes[k] == '\r') return k;
    EXPECT_EQ('[', bytes[k]);
    if (k >= start + 2 && bytes[k - 2] == '\r' && bytes[k - 1] == '\n') return k;
    from = k + 1;
  }
}

TEST(NextRunStop, FindsTheSameStopsAsTheLineByLineSearch) {
  const char alphabet[] = {'\r', '\n', '[', 'E', 'x', ' ', '\r', '\n', 'x', 'x', 'x', 'x'};
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 200, 'x');
    for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
    // Mostly CR LF line ends, so runs grow long enough for the vector steps.
    if (round % 2 == 0) {
      for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r') bytes[i + 1] = '\n';
      }
    }
    for (std::size_t start = 0; start < bytes.size(); start += 1 + random() % 7) {
      SCOPED_TRACE(testing::Message() << "round " << round << " start " << start);
      const std::size_t want = FirstTrueStop(NextRunStopByLines, bytes, start);
      EXPECT_EQ(want, FirstTrueStop(NextRunStop, bytes, start));
      for (const RunStopSearch& search : RunStopSearches()) {
        EXPECT_EQ(want, FirstTrueStop(search.search, bytes, start)) << search.name;
      }
    }
  }
}

TEST(NextRunStop, CrAtTheLimitAndPrefixAtTheStartAreNoStops) {
  const std::string bytes = "[Event x\r\nabc\r";
  const std::string bare = "abc\rdef\r\n[Event";
  EXPECT_GE(RunStopSearches().size(), 1u);
  for (const RunStopSearch& search : RunStopSearches()) {
    SCOPED_TRACE(search.name);
    EXPECT_EQ(bytes.size(), search.search(bytes.data(), 0, bytes.size(), '[', 'E'));
    EXPECT_EQ(3u, search.search(bare.data(), 0, bare.size(), '[', 'E'));
  }
}

// The rule byte by byte: a CR before every LF whose byte before is no CR.
std::string AddCrByTheRule(const std::string& in, char before) {
  std::string out;
  for (const char c : in) {
    if (c == '\n' && before != '\r') out += '\r';
    out += c;
    before = c;
  }
  return out;
}

TEST(CopyAddingCr, CopiesAsTheRuleDoesAndStopsInTime) {
  const char alphabet[] = {'\r', '\n', '\n', 'x', 'y', '\n'};
  std::mt19937 random(2);
  for (int round = 0; round < 2000; ++round) {
    std::string in(random() % 300, 'x');
    for (char& c : in) c = alphabet[random() % sizeof alphabet];
    std::size_t from = random() % 20;
    if (from > in.size()) from = 0;
    const char before = random() % 2 ? '\r' : 'x';
    const std::size_t outLimit = random() % 700;
    std::string out(outLimit + 64, '#');
    std::size_t at = std::min<std::size_t>(random() % 5, outLimit);
    const std::size_t startAt = at;
    char after = before;
    const std::size_t stop = CopyAddingCr(in.data(), from, in.size(), out.data(), at, outLimit, after);
    SCOPED_TRACE(testing::Message() << "round " << round);
    ASSERT_GE(stop, from);
    ASSERT_LE(stop, in.size());
    const std::string done = in.substr(from, stop - from);
    EXPECT_EQ(AddCrByTheRule(done, before), out.substr(startAt, at - startAt));
    EXPECT_EQ(done.empty() ? before : done.back(), after);
    // It leaves at most what a careful byte-by-byte tail must do.
    EXPECT_TRUE(stop + 32 > in.size() || at + 64 > outLimit);
    EXPECT_LE(at, outLimit);
  }
}

}  // namespace
