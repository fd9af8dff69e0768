// utf8.cpp: whole UTF-8 characters at the edges of a byte string.
#include "core/text/utf8.h"

#include "core/base/utf8_sequence.h"

namespace velmora {

std::size_t Utf8SequenceAtEnd(std::string_view bytes) {
  for (std::size_t length = 2; length <= 4 && length <= bytes.size(); ++length) {
    if (Utf8SequenceAtStart(bytes.substr(bytes.size() - length)) == length) return length;
  }
  return 0;
}

std::string_view CutBeforeSplitSequence(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // A sequence that the cut splits begins in the last three bytes before it.
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    const std::size_t start = limit - back;
    if (Utf8SequenceAtStart(text.substr(start)) > back) return text.substr(0, start);
  }
  return text.substr(0, limit);
}

}  // namespace velmora
