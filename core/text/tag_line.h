// tag_line.h: the shape of a PGN tag line (head, value, closing `"]`, and
// whatever follows it), the positional view that the rewriters work on (the
// value starts after the first double quote and ends two bytes before the end
// of the line), and the word walk over its value.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/bytes.h"

namespace velmora {

// The part of the current value not yet taken as words.
struct WordCursor {
  std::string text;       // the value from `start` on
  std::size_t start = 0;  // text before `start` is no part of the value, or taken already
};

// Values of at least this many bytes have their working strings sized
// exactly and handed back once used, so that a tag line of many megabytes
// takes a small multiple of its size in memory.
inline constexpr std::size_t kLargeValue = 1 << 20;

// The usual value, which both programs' short paths rewrite in one walk:
// words of printable ASCII but the double quote and the backslash (which may
// begin an escape pair), between spaces, at most kUsualValue bytes. Any other
// value takes the general steps.
inline constexpr std::size_t kUsualValue = 256;
inline constexpr auto kUsualValueBytes = [] {
  std::array<bool, 256> usual{};
  usual[' '] = true;
  for (int c = 33; c <= 126; ++c) usual[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return usual;
}();

// The short paths take heads (the bytes before the value's quote) of at most
// this many bytes: the prefix and a few blanks.
inline constexpr std::size_t kUsualHead = 64;
// The room a short path's rewritten line may take: its head, its quotes and
// bracket, and its new value with every byte escaped.
inline constexpr std::size_t kUsualLineRoom = 4096;
// What a short path gives for a line that is not its to rewrite.
inline constexpr std::size_t kNotUsual = static_cast<std::size_t>(-1);
// What a short path may give for a line that it rewrites into itself,
// having told so without writing it out.
inline constexpr std::size_t kUsualUnchanged = kNotUsual - 1;

// The value of a rewritten tag line `head"value"]` as SplitTagLine takes it,
// between the line's first quote, at `quote`, and its last two bytes; false
// when the head is longer than kUsualHead, the line too short to hold a
// value, or the value longer than kUsualValue. Its bytes are the caller's
// to judge (kUsualValueBytes).
[[nodiscard]] inline bool ShortValueAt(std::string_view line, std::size_t quote,
                                       std::string_view& value) {
  if (quote > kUsualHead || line.size() < quote + 3) return false;
  value = line.substr(quote + 1, line.size() - quote - 3);
  return value.size() <= kUsualValue;
}

// The words of a usual value, found in one look at its bytes, 16 at a step
// where the processor has SSE2: Take judges every byte (kUsualValueBytes)
// and marks the spaces; Next then gives the words from the marks.
class UsualWords {
 public:
  // Where a walk over the words stands. Kept apart from the words' bytes,
  // which are written through char pointers, so that the compiler can hold
  // it in registers.
  struct Walk {
    std::size_t startWord;
    std::size_t endWord;
    std::uint64_t starts;  // of startWord, those not given yet
    std::uint64_t ends;    // of endWord, those not given yet
  };

  // False when `value` (at most kUsualValue bytes) holds a byte that is no
  // usual one. The words are views of a copy that this object holds, with
  // room after each for CopyWord.
  [[nodiscard]] bool Take(std::string_view value);
  // A walk from the first word on.
  [[nodiscard]] Walk Begin() const { return {0, 0, StartsIn(0), EndsIn(0)}; }
  // How many spaces the value holds, up to two: 2 stands for two or more.
  // (A count by bits, not std::popcount, which is a library call on
  // processors without its instruction.)
  [[nodiscard]] std::size_t SpacesUpToTwo() const {
    std::size_t count = 0;
    for (std::size_t w = 0; w <= lastWord && count < 2; ++w) {
      const std::uint64_t bits = w == lastWord ? spaces[w] & ~pastValue : spaces[w];
      if (bits != 0) count += (bits & (bits - 1)) == 0 ? 1 : 2;
    }
    return count < 2 ? count : 2;
  }
  // The place of the value's first space; the value holds one.
  [[nodiscard]] std::size_t FirstSpace() const {
    std::size_t w = 0;
    while (spaces[w] == 0) ++w;
    return w * 64 + static_cast<std::size_t>(std::countr_zero(spaces[w]));
  }
  // The next word of `walk`: one byte or more up to the next space. False
  // when no word is left.
  [[nodiscard]] bool Next(Walk& walk, std::string_view& word) const {
    while (walk.starts == 0) {
      if (walk.startWord == lastWord) return false;
      walk.starts = StartsIn(++walk.startWord);
    }
    while (walk.ends == 0) walk.ends = EndsIn(++walk.endWord);
    const std::size_t first =
        walk.startWord * 64 + static_cast<std::size_t>(__builtin_ctzll(walk.starts));
    const std::size_t end =
        walk.endWord * 64 + static_cast<std::size_t>(__builtin_ctzll(walk.ends));
    walk.starts &= walk.starts - 1;
    walk.ends &= walk.ends - 1;
    word = std::string_view(padded + first, end - first);
    return true;
  }
  // Copies a word that Next gave to `to`, in steps of 16 bytes: up to 15
  // bytes past the word's end may be written at `to` too.
  static void CopyWord(char* to, std::string_view word) {
    for (std::size_t i = 0; i < word.size(); i += 16) std::memcpy(to + i, word.data() + i, 16);
  }

 private:
  static constexpr std::size_t kWords = kUsualValue / 64 + 1;
  // The marks of the bytes before those of word `w`, one place along.
  [[nodiscard]] std::uint64_t Before(std::size_t w) const {
    return (spaces[w] << 1) | (w == 0 ? 1 : spaces[w - 1] >> 63);
  }
  // The first bytes of words, and the spaces right after words, in word `w`
  // of the marks.
  [[nodiscard]] std::uint64_t StartsIn(std::size_t w) const { return ~spaces[w] & Before(w); }
  [[nodiscard]] std::uint64_t EndsIn(std::size_t w) const { return spaces[w] & ~Before(w); }

  // Set by Take alone: a walk makes one for each value, on the stack.
  // The value, then spaces: 16 bytes at least past every word.
  alignas(16) char padded[kUsualValue + 32];
  // Bit i % 64 of word i / 64: byte i is a space, or lies at or past the
  // value's end (in the words up to lastWord).
  std::uint64_t spaces[kWords];
  std::size_t lastWord;
  std::uint64_t pastValue;  // the marks of lastWord that lie past the value
};

// Hands the memory of `text` back when it has grown past a large value.
inline void ReleaseIfLarge(std::string& text) {
  if (text.capacity() >= kLargeValue) std::string().swap(text);
}

// `text` without its leading and trailing blanks.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);

// Cuts `line` to its head (the bytes before the first double quote) and puts
// the value into the cursor, replacing whatever it held. The cursor takes over
// the line's bytes, so a value is never copied.
void SplitTagLine(std::string& line, WordCursor& cursor);

// Takes the next space-separated word, never empty and never beginning with
// a blank. `word` views the cursor's text and stays valid until the next
// SplitTagLine. False when no word is left.
[[nodiscard]] bool NextWord(WordCursor& cursor, std::string_view& word);

// Makes `line`, which holds the head, the complete tag line with `value`
// made a valid PGN string (AppendPgnString).
void RebuildTagLine(std::string& line, std::string_view value);

// Whether `line` begins with the tag prefix `prefix`, byte for byte: the
// lines a tag program counts and hands to FindTagShape.
[[nodiscard]] inline bool BeginsWithTagPrefix(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && HasPrefix(line.data(), prefix);
}

// Where the parts of a tag line lie: the head is [0, openQuote), the value
// lies between openQuote and closeQuote, a `]` follows the closing quote with
// only blanks between, and the tail (blanks, another tag, a comment) begins
// at tailStart, right after that `]`.
struct TagShape {
  std::size_t openQuote = 0;
  std::size_t closeQuote = 0;
  std::size_t tailStart = 0;
};

// Whether `line`, which begins with a tag prefix of `prefixLength` bytes, is
// a tag line, and where its parts lie. It is when only blanks stand between
// the prefix and the first `"`, and a closing quote follows: the first `"`
// after it, outside an escape pair (a backslash and the byte after it), that
// is followed by `]` with only blanks between. A lone `"` inside the value
// stays part of it.
[[nodiscard]] bool FindTagShape(std::string_view line, std::size_t prefixLength, TagShape& shape);

// Cuts a tag line of shape `shape` to `head"value"]`, the form that
// SplitTagLine reads, and moves what stood after its `]` to `tail`.
void SetTailAside(std::string& line, const TagShape& shape, std::string& tail);

}  // namespace velmora
