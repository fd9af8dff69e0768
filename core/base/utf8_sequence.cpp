// utf8_sequence.cpp: the well-formed UTF-8 multi-byte sequence.
#include "core/base/utf8_sequence.h"

#include "core/base/bytes.h"

namespace velmora {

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

}  // namespace velmora
