// windows_rules_test.cpp: the Windows command-line split, directory part,
// error kinds and UTF-8 and UTF-16 forms, run on every build.
#include "core/platform/windows_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using namespace std::string_literals;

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
      {"whfix\x01\x1f"
       "a\xe9\xff b",
       {"whfix", "a\xe9\xff", "b"}},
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
      // Names held as UTF-8: the separators are ASCII and never part of a
      // multi-byte sequence. 表 is 95 5C in Shift-JIS, a "\" as its second
      // byte, but E8 A1 A8 in UTF-8.
      {"C:\\\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5\\\xD0\x97.pgn",
       "C:\\\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5\\new.pgn"},
      {"\xE7\xBF\x92/\xF0\x9F\x8F\x86.pgn", "\xE7\xBF\x92/new.pgn"},
      {"\xE8\xA1\xA8.pgn", "new.pgn"},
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
      {2, IoErrorKind::kFileNotFound},
      {3, IoErrorKind::kInvalidFilename},
      {4, IoErrorKind::kTooManyOpenFiles},
      {5, IoErrorKind::kAccessDenied},
      {32, IoErrorKind::kAccessDenied},
      {33, IoErrorKind::kAccessDenied},
      {0, IoErrorKind::kOther},
      {6, IoErrorKind::kOther},
      {112, IoErrorKind::kOther},
      {123, IoErrorKind::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.want, windows_rules::KindOfError(c.code));
  }
}

// Each row in both directions: UTF-16 units as the system gives them, and the
// UTF-8 bytes that the programs hold.
TEST(Utf8AndUtf16, ConvertBothWays) {
  const struct {
    std::string_view what;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"empty", u""s, ""s},
      {"ascii", u"C:\\data dir\\in.pgn"s, "C:\\data dir\\in.pgn"s},
      {"nul and control bytes", u"a\0\x01\x1f b"s, "a\0\x01\x1f b"s},
      {"cyrillic",
       {0x0417, 0x0430, 0x0434, 0x0430, 0x0447, 0x0438, u'.', u'p', u'g', u'n'},
       "\xD0\x97\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB8.pgn"},
      {"greek",
       {0x039C, 0x03B5, 0x03BB, 0x03AD, 0x03C4, 0x03B5, 0x03C2},
       "\xCE\x9C\xCE\xB5\xCE\xBB\xCE\xAD\xCF\x84\xCE\xB5\xCF\x82"},
      {"cjk", {0x7FD2, 0x984C, u'\\', 0x8868}, "\xE7\xBF\x92\xE9\xA1\x8C\\\xE8\xA1\xA8"},
      {"emoji, a surrogate pair",
       {u'a', 0xD83C, 0xDFC6, u'b'},
       "a\xF0\x9F\x8F\x86"
       "b"},
      {"the same, as the compiler writes it", u"\U0001F3C6 \u0417\u03A3\u7FD2"s,
       "\xF0\x9F\x8F\x86 \xD0\x97\xCE\xA3\xE7\xBF\x92"},
      // The edges of each length.
      {"U+007F and U+0080", {0x7F, 0x80}, "\x7F\xC2\x80"},
      {"U+07FF and U+0800", {0x7FF, 0x800}, "\xDF\xBF\xE0\xA0\x80"},
      {"U+D7FF and U+E000", {0xD7FF, 0xE000}, "\xED\x9F\xBF\xEE\x80\x80"},
      {"U+FFFF", {0xFFFF}, "\xEF\xBF\xBF"},
      {"U+10000", {0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
      {"U+10FFFF", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
      // Surrogates that stand alone keep a three-byte form of their own.
      {"lone high surrogate at the end", {u'a', 0xD83C}, "a\xED\xA0\xBC"},
      {"lone low surrogate",
       {0xDFC6, u'b'},
       "\xED\xBF\x86"
       "b"},
      {"low before high is no pair", {0xDFC6, 0xD83C}, "\xED\xBF\x86\xED\xA0\xBC"},
      {"a high surrogate before a pair", {0xD83C, 0xD83C, 0xDFC6}, "\xED\xA0\xBC\xF0\x9F\x8F\x86"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    EXPECT_EQ(c.utf8, windows_rules::Utf8FromUtf16(c.utf16));
    EXPECT_EQ(c.utf16, windows_rules::Utf16FromUtf8(c.utf8));
  }
}

// Bytes that are no UTF-8 name no file: no replacement character is guessed.
TEST(Utf8AndUtf16, IllFormedUtf8IsRefused) {
  const std::string_view cases[] = {
      "\x80",          // a continuation byte alone
      "in\xFC.pgn",    // ü in a one-byte code page
      "\xD0",          // cut at the end
      "\xE7\xBF.pgn",  // cut before an ASCII byte
      "\xF0\x9F\x8F",  // cut four-byte sequence
      "\xC0\xAF",
      "\xC1\xBF",          // overlong two-byte forms
      "\xE0\x80\xAF",      // overlong three-byte form
      "\xF0\x8F\xBF\xBF",  // overlong four-byte form
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",
      "\xFF",                      // bytes that never occur
      "\xED\xA0\xBC\xED\xBF\x86",  // a pair written as two halves
      "\xED\xA0",                  // a cut surrogate
  };
  for (const std::string_view bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    EXPECT_EQ(std::nullopt, windows_rules::Utf16FromUtf8(bytes));
  }
}

// Every code point and every 16-bit unit comes back as it went; each code
// point becomes a lead byte of its length and continuation bytes.
TEST(Utf8AndUtf16, EveryCodePointAndUnitRoundTrips) {
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    std::u16string units;
    if (code < 0x10000) {
      units = {static_cast<char16_t>(code)};
    } else {
      units = {static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)),
               static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
    }
    const std::string utf8 = windows_rules::Utf8FromUtf16(units);
    const std::size_t want = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    const auto hex = static_cast<unsigned>(code);
    ASSERT_EQ(want, utf8.size()) << std::hex << hex;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const unsigned char leadLow[] = {0, 0x00, 0xC2, 0xE0, 0xF0};
    const unsigned char leadHigh[] = {0, 0x7F, 0xDF, 0xEF, 0xF4};
    ASSERT_TRUE(lead >= leadLow[want] && lead <= leadHigh[want]) << std::hex << hex;
    for (std::size_t i = 1; i < want; ++i) {
      ASSERT_EQ(0x80, static_cast<unsigned char>(utf8[i]) & 0xC0) << std::hex << hex;
    }
    ASSERT_EQ(units, windows_rules::Utf16FromUtf8(utf8)) << std::hex << hex;
  }
}

TEST(Utf8AndUtf16, MixedNamesRoundTrip) {
  const std::u16string names[] = {
      u"",
      u"C:\\\u0417\u0430\u0434\u0430\u0447\u0438\\\u7FD2\u984C \U0001F3C6.pgn",
      u"\u039C\u03B5\u03BB\u03AD\u03C4\u03B5\u03C2 2024\\new.pgn",
      {0xDBFF, 0xDFFF, 0xDBFF, u'x', 0xDFFF, 0xD800},
  };
  for (const std::u16string& name : names) {
    EXPECT_EQ(name, windows_rules::Utf16FromUtf8(windows_rules::Utf8FromUtf16(name)));
  }
  const std::string_view bytes[] = {"", "\xD0\x97/\xE7\xBF\x92\\\xF0\x9F\x8F\x86:x",
                                    "\xED\xBF\xBF\xED\xA0\x80"};
  for (const std::string_view utf8 : bytes) {
    const std::optional<std::u16string> units = windows_rules::Utf16FromUtf8(utf8);
    ASSERT_TRUE(units.has_value());
    EXPECT_EQ(utf8, windows_rules::Utf8FromUtf16(*units));
  }
}

// The raw command line arrives as UTF-16; split as UTF-8, it gives each
// argument whole, quotes and blanks working as in ASCII.
TEST(SplitCommandLine, ConvertedFromUtf16) {
  const std::u16string line =
      u"\"C:\\\u041F\u0440\u043E\u0433\\whfix.exe\" \"\u7FD2\u984C \U0001F3C6.pgn\" \u03A3\"x y\"";
  const Args want = {"C:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\\whfix.exe",
                     "\xE7\xBF\x92\xE9\xA1\x8C \xF0\x9F\x8F\x86.pgn", "\xCE\xA3x y"};
  EXPECT_EQ(want, SplitCommandLine(windows_rules::Utf8FromUtf16(line)));
}

}  // namespace
}  // namespace velmora
