// fixtures.cpp: the fixtures that are made rather than written out, and the
// check that they meet the buffer boundaries their cases rely on.
#include "e2e/cases/fixtures.h"

#include <gtest/gtest.h>

namespace velmora {

Database WhiteLines(int count) {
  Database db;
  for (int i = 0; i < count; ++i) {
    db.input += kWhiteIn;
    db.output += kWhiteOut;
  }
  return db;
}

int LineFillingBlocks(std::size_t blocks) {
  return static_cast<int>((blocks * kBlock + kWhiteOut.size() - 1) / kWhiteOut.size());
}

std::string Progress(int studies) {
  std::string text;
  for (int n = 1000; n <= studies; n += 1000) text += std::to_string(n) + "\n";
  return CrLf(text);
}

std::string WithEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += end;
    } else {
      out += c;
    }
  }
  return out;
}

ProblemDatabase LongUnknownEvents(int count) {
  const std::string source(1000, 'Q');
  const std::string line = "[Event \"" + source + "\"]";
  ProblemDatabase db;
  for (int i = 0; i < count; ++i) {
    db.input += line + "\r\n";
    db.problems += "unknown: " + source + "\r\n" + "to long: " + line + "\r\n";
  }
  return db;
}

// The fixtures cross the buffer boundaries where their names say.
TEST(CaseTable, FixturesMeetTheBufferBoundaries) {
  EXPECT_LT(LineFillingBlocks(1), 9000);   // reading: a buffer went out before line 9001
  EXPECT_GT(LineFillingBlocks(2), 9100);   // and only one
  EXPECT_GT(LineFillingBlocks(2), 10000);  // writing: one hand-over in the loop for 10000 lines
  EXPECT_LT(LineFillingBlocks(2), 20000);  // two for 20000
  EXPECT_GT(LineFillingBlocks(3), 20000);  // the third at close
}

}  // namespace velmora
