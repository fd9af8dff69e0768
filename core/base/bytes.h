// bytes.h: the byte classes that the platform, io and text layers all read
// alike (line ends, blanks), and the prefix compare that io's plain-run search
// and text's tag-line test share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// Whether the eight bytes at `at` are ASCII without NUL: the test that lets
// the check pass over plain text eight bytes at a step.
inline bool EightPlainBytes(const char* at) {
  std::uint64_t eight;
  std::memcpy(&eight, at, 8);
  const std::uint64_t zeroByte = (eight - 0x0101010101010101u) & ~eight & 0x8080808080808080u;
  return ((eight & 0x8080808080808080u) | zeroByte) == 0;
}

// Whether the `prefix.size()` bytes at `bytes` are those of `prefix`. A tag
// prefix of 4 to 8 bytes is two overlapping 4-byte compares, with no call:
// the test runs for every line that a run stops at.
inline bool HasPrefix(const char* bytes, std::string_view prefix) {
  const std::size_t n = prefix.size();
  if (n < 4 || n > 8) return std::memcmp(bytes, prefix.data(), n) == 0;
  std::uint32_t a, b, c, d;
  std::memcpy(&a, bytes, 4);
  std::memcpy(&b, prefix.data(), 4);
  std::memcpy(&c, bytes + n - 4, 4);
  std::memcpy(&d, prefix.data() + n - 4, 4);
  return ((a ^ b) | (c ^ d)) == 0;
}

// Whether the `size` bytes at `a` and at `b` are the same, for a size of 8
// or more: eight bytes a step, the last step overlapping the one before,
// with no call (a run compares every short tag line so).
inline bool SameBytes(const char* a, const char* b, std::size_t size) {
  std::uint64_t x, y;
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  std::memcpy(&x, a + size - 8, 8);
  std::memcpy(&y, b + size - 8, 8);
  return x == y;
}

// Copies `size` bytes, at least sizeof(Word) and at most twice that, as
// two overlapping words: both are read before either is written.
template <typename Word>
inline void CopyTwoWords(char* to, const char* from, std::size_t size) {
  Word low, high;
  std::memcpy(&low, from, sizeof(Word));
  std::memcpy(&high, from + size - sizeof(Word), sizeof(Word));
  std::memcpy(to, &low, sizeof(Word));
  std::memcpy(to + size - sizeof(Word), &high, sizeof(Word));
}

// Copies `size` bytes from `from` to `to` (apart), with no call: 16 bytes a
// step, the last step overlapping the one before, and shorter texts in two
// overlapping halves. For the few bytes of a tag line's parts, where a
// library call costs more than the copy itself; reads and writes nothing
// outside the `size` bytes.
inline void CopyShort(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    for (std::size_t i = 0; i + 16 < size; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    CopyTwoWords<std::uint64_t>(to, from, size);
  } else if (size >= 4) {
    CopyTwoWords<std::uint32_t>(to, from, size);
  } else if (size > 0) {
    const char first = from[0];
    const char middle = from[size / 2];
    const char last = from[size - 1];
    to[0] = first;
    to[size / 2] = middle;
    to[size - 1] = last;
  }
}

}  // namespace velmora
