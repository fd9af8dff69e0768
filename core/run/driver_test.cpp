// driver_test.cpp: the pieces of the driver that are plain functions.
// Whole runs are driven end to end by the programs' own tests.
#include "core/run/driver.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(OutputPath, NewPgnInTheInputDirectory) {
  const struct {
    std::string_view input, want;
  } cases[] = {
#ifdef _WIN32
      // The directory part ends at the last backslash, colon or slash.
      {"C:\\data\\studies.pgn", "C:\\data\\new.pgn"},
      {"studies.pgn", "new.pgn"},
      {"C:\\studies.pgn", "C:\\new.pgn"},
      {"C:studies.pgn", "C:new.pgn"},
      {"C:/data/x.pgn", "C:/data/new.pgn"},
      {"", "new.pgn"},
#else
      {"studies.pgn", "new.pgn"},
      {"data/studies.pgn", "data/new.pgn"},
      {"/data/x/studies.pgn", "/data/x/new.pgn"},
      {"/studies.pgn", "/new.pgn"},
      {"dir/", "dir/new.pgn"},
      {"", "new.pgn"},
      // Backslash and colon are ordinary file-name bytes on this platform.
      {"C:\\data\\studies.pgn", "new.pgn"},
      {"C:studies.pgn", "new.pgn"},
      {"a\\b/c:d.pgn", "a\\b/new.pgn"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(c.want, OutputPath(c.input));
  }
}

}  // namespace
}  // namespace velmora
