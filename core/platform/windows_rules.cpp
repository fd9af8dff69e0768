// windows_rules.cpp: the command-line split, the directory part, the error
// kinds and the UTF-8 and UTF-16 forms of Windows, as plain functions.
#include "core/platform/windows_rules.h"

#include <utility>

#include "core/base/bytes.h"
#include "core/base/utf8_sequence.h"

namespace velmora::windows_rules {
namespace {

constexpr bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Picks the byte count from the code point's range: below 0x80 one byte, below 0x800 two, below
// 0x10000 three, else four. A lone surrogate such as 0xD83C takes the three-byte branch and gives
// ED A0 BC.
void AppendUtf8(std::string& out, char32_t code) {
  const auto byte = [&](char32_t b) { out += static_cast<char>(b); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | code >> 6);
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | code >> 12);
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | code >> 18);
    byte(0x80 | (code >> 12 & 0x3F));
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

// The surrogate that the three bytes at the start of `bytes` write
// (ED A0..BF 80..BF), or 0.
char32_t SurrogateAtStart(std::string_view bytes) {
  // Fewer than three bytes hold no surrogate. A cut form such as ED A0 therefore gives 0, and
  // Utf16FromUtf8 refuses it.
  if (bytes.size() < 3) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (at(0) != 0xED || !Within(at(1), 0xA0, 0xBF) || !Within(at(2), 0x80, 0xBF)) return 0;
  // Only the low six bits of each continuation byte are used. For ED A0 BC: 0xD000 | 0x20 << 6 |
  // 0x3C = 0xD83C. A second byte of A0..BF keeps the result in D800..DFFF, so it is never 0.
  return 0xD000 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F);
}

}  // namespace

// An argument starts at each non-blank byte after the skipped blanks and is pushed even if it
// stays empty, which is how a lone "" becomes "". A line of blanks only gives no arguments.
std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  const std::size_t end = commandLine.size();
  for (;;) {
    while (at < end && IsBlank(static_cast<unsigned char>(commandLine[at]))) ++at;
    if (at == end) return arguments;
    std::string argument;
    bool quoting = false;
    // The blank that ends an argument is left unconsumed; the outer loop skips it.
    for (; at < end; ++at) {
      const char c = commandLine[at];
      if (c == '"') {
        quoting = !quoting;
      } else if (!quoting && IsBlank(static_cast<unsigned char>(c))) {
        break;
      } else {
        argument += c;
      }
    }
    arguments.push_back(std::move(argument));
  }
}

std::size_t DirectoryPartLength(std::string_view path) {
  // "C:studies.pgn" gives 2 and "studies.pgn" gives 0, so the name itself starts at the returned
  // length.
  const std::size_t last = path.find_last_of("\\:/");
  return last == std::string_view::npos ? 0 : last + 1;
}

platform::IoErrorKind KindOfError(std::uint32_t code) {
  switch (code) {
    case kFileNotFound:
      return platform::IoErrorKind::kFileNotFound;
    case kPathNotFound:
      return platform::IoErrorKind::kInvalidFilename;
    case kTooManyOpenFiles:
      return platform::IoErrorKind::kTooManyOpenFiles;
    case kAccessDenied:
    case kSharingViolation:
    case kLockViolation:
      return platform::IoErrorKind::kAccessDenied;
    default:
      return platform::IoErrorKind::kOther;
  }
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t at = 0; at < utf16.size(); ++at) {
    char32_t code = utf16[at];
    // A pair needs a high unit directly followed by a low unit within bounds. D83C DFC6 gives
    // 0x10000 + (0x3C << 10) + 0x3C6 = 0x1F3C6.
    if (IsHighSurrogate(code) && at + 1 < utf16.size() && IsLowSurrogate(utf16[at + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[at + 1] - 0xDC00);
      ++at;
    }
    AppendUtf8(out, code);  // a lone surrogate takes the three-byte form
  }
  return out;
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::string_view rest = utf8.substr(at);
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++at;
      continue;
    }
    if (const std::size_t length = Utf8SequenceAtStart(rest); length != 0) {
      // 0x7F >> length masks off the length marker of the lead byte: 0x1F for two bytes, 0x0F for
      // three, 0x07 for four.
      char32_t code = lead & (0x7F >> length);
      for (std::size_t i = 1; i < length; ++i) {
        code = code << 6 | (static_cast<unsigned char>(rest[i]) & 0x3F);
      }
      if (code < 0x10000) {
        out += static_cast<char16_t>(code);
      } else {
        // 0x1F3C6 - 0x10000 = 0xF3C6 splits into 0xD800 + 0x3C and 0xDC00 + 0x3C6, which is D83C
        // DFC6.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      }
      at += length;
      continue;
    }
    // When no sequence is found here, only the three-byte form of a surrogate is accepted; any
    // other byte ends the conversion with no value.
    const char32_t surrogate = SurrogateAtStart(rest);
    if (surrogate == 0) return std::nullopt;
    // A high half followed by a low half is a pair, which has a four-byte
    // form of its own; two spellings of one name are refused.
    if (IsHighSurrogate(surrogate) && IsLowSurrogate(SurrogateAtStart(rest.substr(3)))) {
      return std::nullopt;
    }
    // The surrogate goes out as one unit of its own, and its three bytes are consumed.
    out += static_cast<char16_t>(surrogate);
    at += 3;
  }
  return out;
}

}  // namespace velmora::windows_rules
