// utf8.cpp: well-formed UTF-8 multi-byte sequences, as the Unicode standard's
// table of well-formed byte sequences gives them.
#include "core/text/utf8.h"

namespace velmora {

namespace {

constexpr bool Within(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

}  // namespace

std::size_t Utf8SequenceAtStart(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  // The second byte's range depends on the lead; the others are 80 to BF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (Within(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (Within(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (Within(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length || !Within(at(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!Within(at(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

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
