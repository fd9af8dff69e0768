// utf8_sequence.h: the well-formed UTF-8 multi-byte sequence, as the Unicode
// standard's table of well-formed byte sequences gives it: what the text
// layer keeps whole in a cut and the Windows rules turn into UTF-16.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// The length (2 to 4) of the well-formed UTF-8 multi-byte sequence that
// `bytes` begins with, or 0: no overlong forms, no surrogates, nothing above
// U+10FFFF.
[[nodiscard]] std::size_t Utf8SequenceAtStart(std::string_view bytes);

}  // namespace velmora
