// pgn_string.h: values made valid PGN strings. Read left to right, a
// backslash and the byte after it are one escape pair; a double quote outside
// a pair would end the string, and a backslash as the last byte would escape
// the closing quote.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Appends `value` to `out` as a valid PGN string: escape pairs as they are,
// a `"` outside a pair as `\"`, a backslash that is the last byte as `\\`.
// A value without `"` and `\` is appended unchanged.
void AppendPgnString(std::string& out, std::string_view value);

// The length (2) of the escape pair `\"` or `\\` that `word` ends with, read
// left to right from the word's first byte, or 0.
[[nodiscard]] std::size_t EscapePairAtEnd(std::string_view word);

}  // namespace velmora
