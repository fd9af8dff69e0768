// windows_rules.cpp: the command-line split, the directory part and the error
// kinds of Windows, as plain functions over bytes.
#include "windows_rules.h"

#include <utility>

namespace windows_rules {
namespace {

// Every byte up to 32 counts as a blank, so tab, CR, LF and the other control bytes separate
// arguments; callers cast to unsigned char first, so bytes above 127 stay ordinary.
constexpr bool IsBlank(unsigned char c) { return c <= 32; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  const std::size_t end = commandLine.size();
  for (;;) {
    while (at < end && IsBlank(static_cast<unsigned char>(commandLine[at]))) ++at;
    // This is reached only after the blanks are skipped, so trailing blanks end the split without
    // adding an empty argument; an empty argument comes only from quotes.
    if (at == end) return arguments;
    std::string argument;
    bool quoting = false;
    for (; at < end; ++at) {
      const char c = commandLine[at];
      if (c == '"') {
        // The quote itself is never appended, so a"b gives ab and an unclosed quote keeps quoting
        // to the end of the line.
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
  const std::size_t last = path.find_last_of("\\:/");
  // Any of the three separators counts: "C:x.pgn" gives 2, "dir\" its whole length, an empty path
  // 0.
  return last == std::string_view::npos ? 0 : last + 1;
}

platform::IoErrorKind KindOfError(std::uint32_t code) {
  switch (code) {
    case kFileNotFound: return platform::IoErrorKind::kFileNotFound;
    case kPathNotFound: return platform::IoErrorKind::kInvalidFilename;
    case kTooManyOpenFiles: return platform::IoErrorKind::kTooManyOpenFiles;
    case kAccessDenied:
    case kSharingViolation:
    case kLockViolation: return platform::IoErrorKind::kAccessDenied;
    default: return platform::IoErrorKind::kOther;
  }
}

}  // namespace windows_rules
