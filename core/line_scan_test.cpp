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

TEST(CopyAddingCr, EveryCopyFollowsTheRule) {
  const char alphabet[] = {'\r', '\n', '\n', 'x', 'y', '\n', 'z', 'w'};
  std::mt19937 random(2);
  const std::vector<CrCopy> copies = CrCopies();
  EXPECT_GE(copies.size(), 1u);
  for (int round = 0; round < 3000; ++round) {
    std::string in(random() % 300, 'x');
    for (char& c : in) c = alphabet[random() % sizeof alphabet];
    const char before = random() % 2 ? '\r' : 'x';
    const std::string want = AddCrByTheRule(in, before);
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
