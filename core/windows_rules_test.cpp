// windows_rules_test.cpp: the Windows command-line split, directory part and
// error kinds, run on every build.
#include "windows_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using windows_rules::SplitCommandLine;
using Args = std::vector<std::string>;

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup) {
  const struct {
    std::string_view line;
    Args want;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"whfix", {"whfix"}},
      {"whfix in.pgn", {"whfix", "in.pgn"}},
      {"  whfix \t in.pgn   more.pgn  ", {"whfix", "in.pgn", "more.pgn"}},
      // Quotes switch quoting on and off anywhere and are dropped.
      {"whfix \"my db.pgn\"", {"whfix", "my db.pgn"}},
      {"whfix C:\\\"data dir\"\\in.pgn x", {"whfix", "C:\\data dir\\in.pgn", "x"}},
      {"whfix a\"b c\"d\" e\"", {"whfix", "ab cd e"}},
      {"\"C:\\Program Files\\whfix.exe\" in.pgn", {"C:\\Program Files\\whfix.exe", "in.pgn"}},
      // An unclosed quote runs to the end of the line.
      {"whfix \"my db.pgn  ", {"whfix", "my db.pgn  "}},
      // Empty quotes are an argument of their own; a doubled quote is no escape.
      {"whfix \"\" in.pgn", {"whfix", "", "in.pgn"}},
      {"whfix a\"\"b", {"whfix", "ab"}},
      // No backslash escapes: a backslash before a quote is an ordinary byte.
      {"whfix \"a\\\" b\"", {"whfix", "a\\", "b"}},
      // Every byte up to 32 is a blank; bytes above 127 are ordinary.
      {"whfix\x01\x1f" "a\xe9\xff b", {"whfix", "a\xe9\xff", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(c.want, SplitCommandLine(c.line));
  }
}

TEST(WindowsDirectoryPart, EndsAtBackslashColonOrSlash) {
  const struct {
    std::string_view path, newPgn;
  } cases[] = {
      {"C:\\data\\studies.pgn", "C:\\data\\new.pgn"},
      {"studies.pgn", "new.pgn"},
      {"C:\\studies.pgn", "C:\\new.pgn"},
      {"C:studies.pgn", "C:new.pgn"},
      {"C:/data/x.pgn", "C:/data/new.pgn"},
      {"..\\up/mixed\\in.pgn", "..\\up/mixed\\new.pgn"},
      {"\\\\server\\share\\db.pgn", "\\\\server\\share\\new.pgn"},
      {"dir\\", "dir\\new.pgn"},
      {"", "new.pgn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    const std::size_t length = windows_rules::DirectoryPartLength(c.path);
    EXPECT_EQ(c.newPgn, std::string(c.path.substr(0, length)) + "new.pgn");
  }
}

TEST(WindowsErrorKinds, NamedCodesAndTheRest) {
  using platform::IoErrorKind;
  const struct {
    std::uint32_t code;
    IoErrorKind want;
  } cases[] = {
      {2, IoErrorKind::kFileNotFound},     {3, IoErrorKind::kInvalidFilename},
      {4, IoErrorKind::kTooManyOpenFiles}, {5, IoErrorKind::kAccessDenied},
      {32, IoErrorKind::kAccessDenied},    {33, IoErrorKind::kAccessDenied},
      {0, IoErrorKind::kOther},            {6, IoErrorKind::kOther},
      {112, IoErrorKind::kOther},          {123, IoErrorKind::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.want, windows_rules::KindOfError(c.code));
  }
}

}  // namespace
