// windows_rules.h: the Windows conventions that need no system call: how the
// raw command line splits into arguments, where the directory part of a path
// ends, and how system error codes read in the error report. They live apart
// from platform_win32.cpp so that every build, the Linux one included, tests
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace windows_rules {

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

}  // namespace windows_rules
