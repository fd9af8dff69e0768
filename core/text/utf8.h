// utf8.h: whole UTF-8 characters in a byte string. Text is still bytes
// everywhere; these keep a cut from splitting a well-formed multi-byte
// sequence, so a name in UTF-8 comes out as valid UTF-8, count such a
// sequence as one character, and tell a capital of any script. Text in a
// one-byte code page seldom holds such a sequence and is taken as bytes.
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

// The characters of `text`: a well-formed multi-byte sequence is one, every
// other byte one.
[[nodiscard]] std::size_t CharacterCount(std::string_view text);

// Whether the code point is a capital: Unicode general category Lu or Lt
// (Unicode 15.0).
[[nodiscard]] bool IsCapitalCodePoint(char32_t codePoint);

// The length of the capital that `bytes` ends with: 1 for A to Z, 2 to 4 for
// a well-formed multi-byte sequence whose code point is a capital, else 0.
// A byte of a one-byte code page is a capital only when it is A to Z.
[[nodiscard]] std::size_t CapitalAtEnd(std::string_view bytes);

}  // namespace velmora
