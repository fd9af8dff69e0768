// bytes.h: the byte classes that the platform, io and text layers all read
// alike: line ends and blanks.
#pragma once

namespace velmora {

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';

constexpr bool IsLineEnd(char c) {
  return c == kCr || c == kLf;
}

// Blanks are the bytes 0 to 32; 127 and 128 to 255 are not. They part the
// words of a tag value and the arguments of a Windows command line.
constexpr bool IsBlank(unsigned char c) {
  return c <= 32;
}

// Whether `c` lies in [low, high].
constexpr bool Within(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

}  // namespace velmora
