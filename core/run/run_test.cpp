// run_test.cpp: the messages of the error report.
#include "core/run/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace velmora {
namespace {

// Each case gives a platform error code and its message: the known kinds map to fixed texts,
// several codes may share one, and any other code falls through to "I/O error" followed by the
// code in decimal.
TEST(IoErrorMessage, NamesTheKnownCodes) {
  const struct {
    int code;
    std::string_view want;
  } cases[] = {
#ifdef _WIN32
      {2, "File not found"},     {3, "Invalid filename"},    {4, "Too many open files"},
      {5, "File access denied"}, {32, "File access denied"}, {33, "File access denied"},
      {112, "I/O error 112"},    {6, "I/O error 6"},
#else
      {ENOENT, "File not found"},      {ENOTDIR, "Invalid filename"},
      {EMFILE, "Too many open files"}, {ENFILE, "Too many open files"},
      {EACCES, "File access denied"},  {EPERM, "File access denied"},
      {ENOSPC, "I/O error 28"},        {EIO, "I/O error 5"},
#endif
  };
  for (const auto& c : cases) {
    // The trace puts the code into every failure message, so the failing case among the many is
    // named.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.want, IoErrorMessage(c.code));
  }
}

}  // namespace
}  // namespace velmora
