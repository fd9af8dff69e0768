// utf8.h: whole UTF-8 characters at the edges of a byte string. Text is still
// bytes everywhere; these only keep a cut from splitting a well-formed
// multi-byte sequence, so a name in UTF-8 comes out as valid UTF-8. Text in a
// one-byte code page seldom holds such a sequence and is cut as bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/base/utf8_sequence.h"

namespace velmora {

// The length (2 to 4) of the well-formed UTF-8 multi-byte sequence that
// `bytes` ends with, or 0.
[[nodiscard]] std::size_t Utf8SequenceAtEnd(std::string_view bytes);

// The first `limit` bytes of `text` at most, without the part of a
// well-formed multi-byte sequence that the cut would split.
[[nodiscard]] std::string_view CutBeforeSplitSequence(std::string_view text, std::size_t limit);

}  // namespace velmora
