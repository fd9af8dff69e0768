// joined_files.cpp: the place where two joined files meet.
#include "core/io/joined_files.h"

#include "core/base/bytes.h"

namespace velmora {

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";
constexpr std::string_view kResults[] = {"*", "1-0", "0-1", "1/2-1/2"};

}  // namespace

std::size_t JoinLeadBefore(std::string_view before, bool fromLineStart) {
  std::size_t lead = 0;
  if (before.ends_with(kMark)) {
    before.remove_suffix(kMark.size());
    lead = kMark.size();
  }
  for (const std::string_view result : kResults) {
    if (!before.ends_with(result)) continue;
    const std::string_view ahead = before.substr(0, before.size() - result.size());
    if (ahead.empty()) return fromLineStart ? lead : kNoJoin;
    if (IsBlank(static_cast<unsigned char>(ahead.back()))) return lead;
    if (fromLineStart && ahead == kMark) return lead;
  }
  return kNoJoin;
}

}  // namespace velmora
