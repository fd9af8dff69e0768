// joined_files.cpp: the place where two joined files meet.
#include "core/io/joined_files.h"

#include "core/base/bytes.h"

namespace velmora {

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";
constexpr std::string_view kResults[] = {"*", "1-0", "0-1", "1/2-1/2"};

}  // namespace

std::size_t JoinLeadBefore(std::string_view earlier, std::string_view later, bool fromLineStart) {
  // Indexes the two pieces as one run of bytes: `earlier` first, then `later`.
  const auto byte = [&](std::size_t i) {
    return i < earlier.size() ? earlier[i] : later[i - earlier.size()];
  };
  // Whether the bytes up to `end` end in `text`.
  const auto endsWith = [&](std::size_t end, std::string_view text) {
    if (end < text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (byte(end - text.size() + i) != text[i]) return false;
    }
    return true;
  };
  std::size_t end = earlier.size() + later.size();
  std::size_t lead = 0;
  // A trailing mark belongs to the next file's tag, so its size becomes the lead handed to the
  // next line.
  if (endsWith(end, kMark)) {
    end -= kMark.size();
    lead = kMark.size();
  }
  while (end > 0 && IsJoinBlank(byte(end - 1))) --end;
  // For example, "e4 1-0 " then the mark: end 10 drops to 7 with lead 3, then to 6 past the blank;
  // "1-0" starts at 3 after a blank, so 3 is returned.
  for (const std::string_view result : kResults) {
    if (!endsWith(end, result)) continue;
    const std::size_t first = end - result.size();
    // A result at the very start counts only when the bytes begin the line.
    if (first == 0) return fromLineStart ? lead : kNoJoin;
    if (IsBlank(static_cast<unsigned char>(byte(first - 1)))) return lead;
    if (fromLineStart && first == kMark.size() && endsWith(first, kMark)) return lead;
  }
  return kNoJoin;
}

}  // namespace velmora
