// line_scan_test.cpp: the vector search for the end of a plain run against
// the line-by-line one, on random bytes rich in line ends and prefix bytes.
#include "line_scan.h"

#include <gtest/gtest.h>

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
    std::string bytes(random() % 120, 'x');
    for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
    // Mostly CR LF line ends, so runs grow long enough for the vector steps.
    if (round % 2 == 0) {
      for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r') bytes[i + 1] = '\n';
      }
    }
    for (std::size_t start = 0; start < bytes.size(); start += 1 + random() % 7) {
      SCOPED_TRACE(testing::Message() << "round " << round << " start " << start);
      EXPECT_EQ(FirstTrueStop(NextRunStopByLines, bytes, start),
                FirstTrueStop(NextRunStop, bytes, start));
    }
  }
}

TEST(NextRunStop, CrAtTheLimitAndPrefixAtTheStartAreNoStops) {
  const std::string bytes = "[Event x\r\nabc\r";
  EXPECT_EQ(bytes.size(), NextRunStop(bytes.data(), 0, bytes.size(), '[', 'E'));
  EXPECT_EQ(bytes.size(), NextRunStopByLines(bytes.data(), 0, bytes.size(), '[', 'E'));
  const std::string bare = "abc\rdef\r\n[Event";
  EXPECT_EQ(3u, NextRunStop(bare.data(), 0, bare.size(), '[', 'E'));
  EXPECT_EQ(3u, NextRunStopByLines(bare.data(), 0, bare.size(), '[', 'E'));
}

}  // namespace
