// windows_rules.h: the Windows conventions that need no system call: how the
// raw command line splits into arguments, where the directory part of a path
// ends, how system error codes read in the error report, and how the UTF-16
// of the system becomes the UTF-8 that the programs hold. They live apart
// from platform_win32.cpp so that every build, the Linux one included, tests
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/platform.h"

namespace velmora::windows_rules {

// System error codes (GetLastError) that the error report names.
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kTooManyOpenFiles = 4;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kLockViolation = 33;

// Splits a raw command line: blanks (bytes 0 to 32) separate arguments, a
// double quote switches quoting on and off, blanks inside quotes belong to
// the argument, and the quote characters are dropped. The first argument is
// the program's own name. A backslash is an ordinary byte, never an escape;
// a pair of quotes standing alone between blanks is an empty argument.
[[nodiscard]] std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The length of the directory part: up to and including the last "\", ":" or
// "/"; 0 when the path holds none of them.
[[nodiscard]] std::size_t DirectoryPartLength(std::string_view path);

// How the error report names a system error code. A file that another process
// holds (a sharing or lock violation) reads as access denied.
[[nodiscard]] platform::IoErrorKind KindOfError(std::uint32_t code);

// The command line and file names come from the system as UTF-16 and are
// held as UTF-8, so that the rules above, which look at ASCII bytes only
// (blanks, quotes, "\", ":" and "/" never occur inside a multi-byte
// sequence), work on every name. A Windows name is any sequence of 16-bit
// units, not always well-formed UTF-16: a surrogate that stands alone is
// written as the three bytes that UTF-8 would give its code point (ED A0 80
// to ED BF BF), as WTF-8 does, so that such a name still leads back to its
// own file. Every other name comes out as well-formed UTF-8.
[[nodiscard]] std::string Utf8FromUtf16(std::u16string_view utf16);

// The UTF-16 of `utf8`: well-formed UTF-8, a lone surrogate written as
// Utf8FromUtf16 writes it. No value for anything else (a stray or cut
// sequence, an overlong form, a surrogate pair written as two halves): such
// bytes name no file, and a replacement character in their place could name
// another one.
[[nodiscard]] std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8);

}  // namespace velmora::windows_rules
