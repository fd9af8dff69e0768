// line_scan.cpp: the search for the end of a run of plain lines, the copy
// that puts a CR before each lone LF, and the check's tally of plain lines.
// On x86-64 they look at 16 bytes per step (SSE2), or 32 where the processor
// has AVX2 (the run-stop search 64, with AVX-512 on Linux), which keeps the
// copy of unchanged lines close to the speed of copying the file and the
// check close to the speed of reading it; elsewhere their portable twins go
// from line end to line end and byte by byte.
#include "core/io/line_scan.h"

#include "core/base/bytes.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VELMORA_HAVE_AVX2_SEARCH 1
#if !defined(_WIN32)
#define VELMORA_HAVE_AVX512_SEARCH 1
#endif
#endif

namespace velmora {

namespace {

// A `first` inside a line: where a tag may follow a result in files joined
// without a line end (joined_files.h).
inline bool InsideLine(const char* bytes, std::size_t k, char first) {
  return bytes[k] == first && bytes[k - 1] != kLf;
}

// Whether position k is a candidate, looked at byte by byte.
bool IsPlainRunStop(const char* bytes, std::size_t k, std::size_t from, std::size_t limit,
                    char first, char second, bool loneLfStops) {
  if (bytes[k] == kCr) return k + 1 < limit && bytes[k + 1] != kLf;
  if (bytes[k] == kLf) return loneLfStops && (k == from || bytes[k - 1] != kCr);
  if (k == from) return false;
  return bytes[k] == first && (bytes[k - 1] != kLf || k + 1 >= limit || bytes[k + 1] == second);
}

// The first `first` in (from, to), or `to`: `from` is a line's start.
std::size_t NextInsideLine(const char* bytes, std::size_t from, std::size_t to, char first) {
  if (to <= from + 1) return to;
  const void* found = std::memchr(bytes + from + 1, first, to - from - 1);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) : to;
}

// The portable search: from one LF to the next. Every LF ends a line; a CR
// before the line's LF other than the one right before it is a bare CR.
std::size_t NextRunStopByLines(const char* bytes, std::size_t from, std::size_t limit, char first,
                               char second, bool loneLfStops) {
  std::size_t k = from;
  while (k < limit) {
    const void* lf = std::memchr(bytes + k, kLf, limit - k);
    const std::size_t lineEnd =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) : limit;
    const void* cr = std::memchr(bytes + k, kCr, lineEnd - k);
    std::size_t bareCr = lineEnd;
    if (cr != nullptr) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes);
      if (at + 1 < lineEnd || (lf == nullptr && at + 1 < limit)) bareCr = at;
    }
    // A `first` inside the line before the bare CR comes first.
    const std::size_t joined = NextInsideLine(bytes, k, bareCr, first);
    if (joined < bareCr) return joined;
    if (bareCr < lineEnd) return bareCr;
    if (lf == nullptr) return limit;
    if (loneLfStops && (lineEnd == from || bytes[lineEnd - 1] != kCr)) return lineEnd;
    k = lineEnd + 1;
    if (k < limit && IsPlainRunStop(bytes, k, from, limit, first, second, loneLfStops)) return k;
  }
  return limit;
}

inline bool IsLineEndOrBracket(char c) {
  return c == kCr || c == kLf || c == '[';
}

std::size_t NextLineEndOrBracketByBytes(const char* bytes, std::size_t from, std::size_t limit) {
  while (from < limit && !IsLineEndOrBracket(bytes[from])) ++from;
  return from;
}

// Whether the line that begins at k needs a look for its first bytes
// (TallyPlainLines).
inline bool IsBlankByte(unsigned char c) {
  return c < 33 && c != kCr && c != kLf;
}

inline bool StartNeedsLook(const char* bytes, std::size_t k, std::size_t limit, char letter) {
  const auto c = static_cast<unsigned char>(bytes[k]);
  if (c == '[') {
    return k + 1 < limit && ((bytes[k + 1] | 0x20) == (letter | 0x20) ||
                             static_cast<unsigned char>(bytes[k + 1]) < 33);
  }
  return IsBlankByte(c);
}

// Whether a line holding `c` needs a look: a NUL or a byte of 128 or more.
inline bool OddByte(char c) {
  return c == 0 || static_cast<unsigned char>(c) >= 0x80;
}

// Whether [from, to) holds an odd byte, eight bytes at a step.
bool HasOddByte(const char* bytes, std::size_t from, std::size_t to) {
  std::size_t i = from;
  for (; i + 8 <= to; i += 8) {
    if (!EightPlainBytes(bytes + i)) break;
  }
  for (; i < to; ++i) {
    if (OddByte(bytes[i])) return true;
  }
  return false;
}

// The portable tally: from one LF to the next.
LineTally TallyByLines(const char* bytes, std::size_t from, std::size_t limit, char letter) {
  LineTally tally;
  std::size_t k = from;
  while (k < limit && !StartNeedsLook(bytes, k, limit, letter)) {
    const void* lf = std::memchr(bytes + k, kLf, limit - k);
    const std::size_t end =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) : limit;
    if (HasOddByte(bytes, k, end)) break;
    if (lf == nullptr) {
      k = limit;
      break;
    }
    ++tally.lfs;
    if (end > k && bytes[end - 1] == kCr) ++tally.crLfs;
    k = end + 1;
  }
  tally.stop = k;
  return tally;
}

// The vector searches look at a block of positions k at a time, each with
// the bytes before and after it. A CR whose next byte is no LF and an LF whose
// byte before is no CR both break a CR LF pair; (byte k is a CR) XOR (byte k+1
// is an LF) finds either in one step: a bare CR at k, or a lone LF at k + 1.
// Without lone LF stops a bare CR alone is wanted: CR and not LF after it.
// Gives the stop that the lowest set bit `k` of a block's mask stands for: a
// `first` inside a line at k comes before a lone LF at k + 1.
inline std::size_t StopOfBit(const char* bytes, std::size_t k, char first, bool loneLfStops) {
  return loneLfStops && bytes[k + 1] == kLf && bytes[k] != kCr && !InsideLine(bytes, k, first)
             ? k + 1
             : k;
}

// The first candidates of a search, byte by byte: `from` itself, whose byte
// before is not looked at, and a lone LF at from + 1, which the blocks from
// from + 1 on find only from from + 2.
inline bool FirstStop(const char* bytes, std::size_t from, std::size_t limit, char first,
                      char second, bool loneLfStops, std::size_t& stop) {
  if (IsPlainRunStop(bytes, from, from, limit, first, second, loneLfStops)) {
    stop = from;
    return true;
  }
  if (loneLfStops && from + 1 < limit && bytes[from + 1] == kLf && bytes[from] != kCr) {
    stop = from + 1;
    return true;
  }
  return false;
}

// The search in blocks of Ops::kWidth positions, over one instruction set's
// block test (Ops::StopMask: the candidates among the block's positions, as
// bits); inlined into each caller, so that the vector steps take the
// caller's instruction set.
template <typename Ops, bool kLoneLfStops>
__attribute__((always_inline)) inline std::size_t NextRunStopInBlocks(const char* bytes,
                                                                      std::size_t from,
                                                                      std::size_t limit, char first,
                                                                      char second) {
  constexpr std::size_t kWidth = Ops::kWidth;
  if (from >= limit) return limit;
  std::size_t stop = limit;
  if (FirstStop(bytes, from, limit, first, second, kLoneLfStops, stop)) return stop;
  std::size_t k = from + 1;
  // Blocks of fewer than 64 positions go two a step, one test for both: most
  // steps find nothing. Each step reads bytes k - 1 to k + 2 * kWidth, all
  // of them before `limit`.
  if constexpr (kWidth < 64) {
    for (; k + 2 * kWidth + 1 <= limit; k += 2 * kWidth) {
      const std::uint64_t low = Ops::template StopMask<kLoneLfStops>(bytes + k, first, second);
      const std::uint64_t high =
          Ops::template StopMask<kLoneLfStops>(bytes + k + kWidth, first, second);
      if ((low | high) != 0) {
        const std::uint64_t mask = low | (high << kWidth);
        return StopOfBit(bytes, k + static_cast<std::size_t>(__builtin_ctzll(mask)), first,
                         kLoneLfStops);
      }
    }
  }
  // Each step reads bytes k - 1 to k + kWidth, all of them before `limit`.
  for (; k + kWidth + 1 <= limit; k += kWidth) {
    const std::uint64_t mask = Ops::template StopMask<kLoneLfStops>(bytes + k, first, second);
    if (mask != 0) {
      return StopOfBit(bytes, k + static_cast<std::size_t>(__builtin_ctzll(mask)), first,
                       kLoneLfStops);
    }
  }
  for (; k < limit; ++k) {
    if (IsPlainRunStop(bytes, k, from, limit, first, second, kLoneLfStops)) return k;
  }
  return limit;
}

std::size_t CopyAddingCrByBytes(const char* in, std::size_t size, char* out, char before) {
  char* put = out;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = in[i];
    if (c == kLf && before != kCr) *put++ = kCr;
    *put++ = c;
    before = c;
  }
  return static_cast<std::size_t>(put - out);
}

// One block of up to kWidth bytes (`length`), stored whole; each CR that
// goes in moves the rest of the block one place along, by storing it again
// from its LF on. So a block reads up to 2 * kWidth - 1 bytes from `source`
// and writes up to 3 * kWidth - 1 bytes from `out + put`. Inlined into each
// caller, so that the vector steps take the caller's instruction set.
template <typename Ops>
__attribute__((always_inline)) inline void CopyBlockAddingCr(const char* source, std::size_t length,
                                                             char* out, std::size_t& put,
                                                             char& before) {
  char* const target = out + put;
  std::uint64_t lfs = Ops::CopyBlock(source, target);
  std::size_t added = 0;
  while (lfs != 0) {
    const unsigned k = static_cast<unsigned>(__builtin_ctzll(lfs));
    lfs &= lfs - 1;
    if ((k == 0 ? before : source[k - 1]) == kCr) continue;
    target[k + added] = kCr;
    ++added;
    Ops::CopyBlock(source + k, target + k + added);
  }
  before = source[length - 1];
  put += length + added;
}

// The copy in blocks; the last ones run over a zero-padded copy of the
// input's end, so that no block reads past it; the zeros hold no LF.
template <typename Ops>
__attribute__((always_inline)) inline std::size_t CopyAddingCrInBlocks(const char* in,
                                                                       std::size_t size, char* out,
                                                                       char before) {
  constexpr std::size_t kWidth = Ops::kWidth;
  std::size_t from = 0;
  std::size_t put = 0;
  for (; from + 2 * kWidth <= size; from += kWidth) {
    CopyBlockAddingCr<Ops>(in + from, kWidth, out, put, before);
  }
  alignas(64) char tail[4 * kWidth] = {};
  std::memcpy(tail, in + from, size - from);
  for (std::size_t at = 0; from + at < size; at += kWidth) {
    const std::size_t left = size - from - at;
    CopyBlockAddingCr<Ops>(tail + at, left < kWidth ? left : kWidth, out, put, before);
  }
  return put;
}

// What a vector step of the tally gives, a bit a position: the LFs, the CRs
// before an LF, and where the tally stops (a line start that needs a look,
// or an odd byte).
struct TallyBits {
  unsigned lfs;
  unsigned crLfs;
  unsigned stops;
};

// The tally's test of position k alone, past `from`: gives true with the
// stop set when the line at k, or the line that holds k, needs a look;
// otherwise counts an LF at k and a CR LF pair that begins at k.
inline bool TallyByte(const char* bytes, std::size_t from, std::size_t k, std::size_t limit,
                      char letter, LineTally& tally) {
  if (bytes[k - 1] == kLf && StartNeedsLook(bytes, k, limit, letter)) {
    tally.stop = k;
    return true;
  }
  if (OddByte(bytes[k])) {
    std::size_t start = k;
    while (start > from && bytes[start - 1] != kLf) --start;
    tally.stop = start;
    return true;
  }
  if (bytes[k] == kLf) ++tally.lfs;
  if (bytes[k] == kCr && k + 1 < limit && bytes[k + 1] == kLf) ++tally.crLfs;
  return false;
}

// One block of the tally at k, its positions below bit `firstBit` already
// counted: counts the rest, or gives true with the stop set.
template <typename Ops>
__attribute__((always_inline)) inline bool TallyBlock(const char* bytes, std::size_t from,
                                                      std::size_t k, unsigned firstBit,
                                                      std::size_t limit, char letter,
                                                      LineTally& tally) {
  const TallyBits masks = Ops::TallyMasks(bytes + k, letter);
  const std::uint64_t fresh = ~((std::uint64_t{1} << firstBit) - 1);
  const std::uint64_t stops = masks.stops & fresh;
  if (stops == 0) {
    tally.lfs += static_cast<std::size_t>(__builtin_popcountll(masks.lfs & fresh));
    tally.crLfs += static_cast<std::size_t>(__builtin_popcountll(masks.crLfs & fresh));
    return false;
  }
  const auto bit = static_cast<unsigned>(__builtin_ctzll(stops));
  const std::uint64_t between = ((std::uint64_t{1} << bit) - 1) & fresh;
  tally.lfs += static_cast<std::size_t>(__builtin_popcountll(masks.lfs & between));
  tally.crLfs += static_cast<std::size_t>(__builtin_popcountll(masks.crLfs & between));
  // A line start's stop is itself; an odd byte's is its line's start, after
  // which the tally counted no LF.
  std::size_t start = k + bit;
  if (bytes[start - 1] != kLf || !StartNeedsLook(bytes, start, limit, letter)) {
    while (start > from && bytes[start - 1] != kLf) --start;
  }
  tally.stop = start;
  return true;
}

// The tally in blocks of Ops::kWidth positions (Ops::TallyMasks gives a
// block's TallyBits). The first
// position goes alone; the last block ends where the bytes do, overlapping
// the one before, so that only the very last position goes alone.
template <typename Ops>
__attribute__((always_inline)) inline LineTally TallyInBlocks(const char* bytes, std::size_t from,
                                                              std::size_t limit, char letter) {
  constexpr std::size_t kWidth = Ops::kWidth;
  LineTally tally;
  tally.stop = limit;
  if (from >= limit) return tally;
  if (StartNeedsLook(bytes, from, limit, letter) || OddByte(bytes[from])) {
    tally.stop = from;
    return tally;
  }
  if (bytes[from] == kLf) ++tally.lfs;
  if (bytes[from] == kCr && from + 1 < limit && bytes[from + 1] == kLf) ++tally.crLfs;
  std::size_t k = from + 1;
  // Each block reads bytes k - 1 to k + kWidth, all of them before `limit`.
  for (; k + kWidth + 1 <= limit; k += kWidth) {
    if (TallyBlock<Ops>(bytes, from, k, 0, limit, letter, tally)) return tally;
  }
  if (limit >= from + kWidth + 2 && k + 1 < limit) {
    const std::size_t last = limit - kWidth - 1;
    if (TallyBlock<Ops>(bytes, from, last, static_cast<unsigned>(k - last), limit, letter, tally)) {
      return tally;
    }
    k = limit - 1;
  }
  for (; k < limit; ++k) {
    if (TallyByte(bytes, from, k, limit, letter, tally)) return tally;
  }
  return tally;
}

#if defined(__SSE2__)

// SSE2, 16 bytes at a time.
struct Sse2 {
  static constexpr std::size_t kWidth = 16;
  // The candidates among the 16 positions from `at` on, as bits; reads the
  // byte before and the byte after them too.
  template <bool kLoneLfStops>
  static unsigned StopMask(const char* at, char first, char second) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    const __m128i isCr = _mm_cmpeq_epi8(here, _mm_set1_epi8(kCr));
    const __m128i nextIsLf = _mm_cmpeq_epi8(next, _mm_set1_epi8(kLf));
    const __m128i brokenPair =
        kLoneLfStops ? _mm_xor_si128(isCr, nextIsLf) : _mm_andnot_si128(nextIsLf, isCr);
    // A `first` after an LF and before `second`, or after any other byte.
    // That is, a `first` unless an LF stands before it and no `second` after.
    const __m128i beforeIsLf = _mm_cmpeq_epi8(before, _mm_set1_epi8(kLf));
    const __m128i lineStartWithoutSecond =
        _mm_andnot_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(second)), beforeIsLf);
    const __m128i firstStop =
        _mm_andnot_si128(lineStartWithoutSecond, _mm_cmpeq_epi8(here, _mm_set1_epi8(first)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(brokenPair, firstStop)));
  }
  // The tally's masks of the 16 positions from `at` on; reads the byte
  // before and the byte after them too.
  static TallyBits TallyMasks(const char* at, char letter) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    const __m128i isLf = _mm_cmpeq_epi8(here, _mm_set1_epi8(kLf));
    const __m128i isCr = _mm_cmpeq_epi8(here, _mm_set1_epi8(kCr));
    const __m128i crLf = _mm_and_si128(isCr, _mm_cmpeq_epi8(next, _mm_set1_epi8(kLf)));
    // Below 33 (unsigned): the byte is the smaller of itself and 32.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(here, _mm_set1_epi8(32)), here);
    const __m128i blank = _mm_andnot_si128(_mm_or_si128(isLf, isCr), low);
    // A bracket, then the letter in either case or a byte below 33.
    const __m128i nextLow = _mm_cmpeq_epi8(_mm_min_epu8(next, _mm_set1_epi8(32)), next);
    const __m128i bracket =
        _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('[')),
                      _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(next, _mm_set1_epi8(0x20)),
                                                  _mm_set1_epi8(static_cast<char>(letter | 0x20))),
                                   nextLow));
    const __m128i look =
        _mm_and_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8(kLf)), _mm_or_si128(blank, bracket));
    const __m128i nul = _mm_cmpeq_epi8(here, _mm_setzero_si128());
    // The high bit of `here` marks a byte of 128 or more.
    const __m128i stops = _mm_or_si128(_mm_or_si128(look, nul), here);
    return {static_cast<unsigned>(_mm_movemask_epi8(isLf)),
            static_cast<unsigned>(_mm_movemask_epi8(crLf)),
            static_cast<unsigned>(_mm_movemask_epi8(stops))};
  }
  // Copies 16 bytes; gives the positions of their LFs as bits.
  static std::uint64_t CopyBlock(const char* source, char* target) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), bytes);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(kLf))));
  }
};

// Tag lines are short: 16 bytes a step, and the last few byte by byte, so
// that nothing past `limit` is read.
std::size_t NextLineEndOrBracketSse2(const char* bytes, std::size_t from, std::size_t limit) {
  for (; from + 16 <= limit; from += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(kCr)),
                                                    _mm_cmpeq_epi8(here, _mm_set1_epi8(kLf))),
                                       _mm_cmpeq_epi8(here, _mm_set1_epi8('[')));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found));
    if (mask != 0) return from + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return NextLineEndOrBracketByBytes(bytes, from, limit);
}

std::size_t NextRunStopSse2(const char* bytes, std::size_t from, std::size_t limit, char first,
                            char second, bool loneLfStops) {
  return loneLfStops ? NextRunStopInBlocks<Sse2, true>(bytes, from, limit, first, second)
                     : NextRunStopInBlocks<Sse2, false>(bytes, from, limit, first, second);
}

std::size_t CopyAddingCrSse2(const char* in, std::size_t size, char* out, char before) {
  return CopyAddingCrInBlocks<Sse2>(in, size, out, before);
}

LineTally TallySse2(const char* bytes, std::size_t from, std::size_t limit, char letter) {
  return TallyInBlocks<Sse2>(bytes, from, limit, letter);
}

#endif

#if defined(VELMORA_HAVE_AVX2_SEARCH)

// AVX2, 32 bytes at a time, for processors that have it. No vector crosses a
// function boundary, so no caller needs AVX2 for its calling convention.
struct Avx2 {
  static constexpr std::size_t kWidth = 32;
  template <bool kLoneLfStops>
  __attribute__((target("avx2"))) static unsigned StopMask(const char* at, char first,
                                                           char second) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
    const __m256i isCr = _mm256_cmpeq_epi8(here, _mm256_set1_epi8(kCr));
    const __m256i nextIsLf = _mm256_cmpeq_epi8(next, _mm256_set1_epi8(kLf));
    const __m256i brokenPair =
        kLoneLfStops ? _mm256_xor_si256(isCr, nextIsLf) : _mm256_andnot_si256(nextIsLf, isCr);
    const __m256i beforeIsLf = _mm256_cmpeq_epi8(before, _mm256_set1_epi8(kLf));
    const __m256i lineStartWithoutSecond =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(second)), beforeIsLf);
    const __m256i firstStop = _mm256_andnot_si256(lineStartWithoutSecond,
                                                  _mm256_cmpeq_epi8(here, _mm256_set1_epi8(first)));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(brokenPair, firstStop)));
  }
  __attribute__((target("avx2"))) static TallyBits TallyMasks(const char* at, char letter) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
    const __m256i isLf = _mm256_cmpeq_epi8(here, _mm256_set1_epi8(kLf));
    const __m256i isCr = _mm256_cmpeq_epi8(here, _mm256_set1_epi8(kCr));
    const __m256i crLf = _mm256_and_si256(isCr, _mm256_cmpeq_epi8(next, _mm256_set1_epi8(kLf)));
    const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(here, _mm256_set1_epi8(32)), here);
    const __m256i blank = _mm256_andnot_si256(_mm256_or_si256(isLf, isCr), low);
    const __m256i nextLow = _mm256_cmpeq_epi8(_mm256_min_epu8(next, _mm256_set1_epi8(32)), next);
    const __m256i bracket = _mm256_and_si256(
        _mm256_cmpeq_epi8(here, _mm256_set1_epi8('[')),
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(next, _mm256_set1_epi8(0x20)),
                                          _mm256_set1_epi8(static_cast<char>(letter | 0x20))),
                        nextLow));
    const __m256i look = _mm256_and_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8(kLf)),
                                          _mm256_or_si256(blank, bracket));
    const __m256i nul = _mm256_cmpeq_epi8(here, _mm256_setzero_si256());
    const __m256i stops = _mm256_or_si256(_mm256_or_si256(look, nul), here);
    return {static_cast<unsigned>(_mm256_movemask_epi8(isLf)),
            static_cast<unsigned>(_mm256_movemask_epi8(crLf)),
            static_cast<unsigned>(_mm256_movemask_epi8(stops))};
  }
  __attribute__((target("avx2"))) static std::uint64_t CopyBlock(const char* source, char* target) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), bytes);
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kLf))));
  }
};

#if defined(VELMORA_HAVE_AVX512_SEARCH)

// AVX-512 (its byte instructions, BW), 64 bytes at a time, the candidates
// straight in mask registers: the run-stop search alone, the hottest of
// the three. Not on Windows, whose compilers do not keep the stack aligned
// for a spilled 64-byte vector.
struct Avx512 {
  static constexpr std::size_t kWidth = 64;
  template <bool kLoneLfStops>
  __attribute__((target("avx512bw"))) static std::uint64_t StopMask(const char* at, char first,
                                                                    char second) {
    const __m512i here = _mm512_loadu_si512(at);
    const __m512i next = _mm512_loadu_si512(at + 1);
    const __m512i before = _mm512_loadu_si512(at - 1);
    const __mmask64 isCr = _mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8(kCr));
    const __mmask64 nextIsLf = _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8(kLf));
    const __mmask64 brokenPair = kLoneLfStops ? isCr ^ nextIsLf : isCr & ~nextIsLf;
    // A line start whose next byte is not `second`: among the LFs before.
    const __mmask64 lineStartWithoutSecond = _mm512_mask_cmpneq_epi8_mask(
        _mm512_cmpeq_epi8_mask(before, _mm512_set1_epi8(kLf)), next, _mm512_set1_epi8(second));
    const __mmask64 firstStop =
        _mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8(first)) & ~lineStartWithoutSecond;
    return brokenPair | firstStop;
  }
};

__attribute__((target("avx512bw"))) std::size_t NextRunStopAvx512(const char* bytes,
                                                                  std::size_t from,
                                                                  std::size_t limit, char first,
                                                                  char second, bool loneLfStops) {
  return loneLfStops ? NextRunStopInBlocks<Avx512, true>(bytes, from, limit, first, second)
                     : NextRunStopInBlocks<Avx512, false>(bytes, from, limit, first, second);
}

#endif

__attribute__((target("avx2"))) std::size_t NextRunStopAvx2(const char* bytes, std::size_t from,
                                                            std::size_t limit, char first,
                                                            char second, bool loneLfStops) {
  return loneLfStops ? NextRunStopInBlocks<Avx2, true>(bytes, from, limit, first, second)
                     : NextRunStopInBlocks<Avx2, false>(bytes, from, limit, first, second);
}

__attribute__((target("avx2"))) std::size_t CopyAddingCrAvx2(const char* in, std::size_t size,
                                                             char* out, char before) {
  return CopyAddingCrInBlocks<Avx2>(in, size, out, before);
}

__attribute__((target("avx2"))) LineTally TallyAvx2(const char* bytes, std::size_t from,
                                                    std::size_t limit, char letter) {
  return TallyInBlocks<Avx2>(bytes, from, limit, letter);
}

#endif

using CrCopyFunction = std::size_t (*)(const char*, std::size_t, char*, char);

CrCopyFunction BestCrCopy() {
#if defined(VELMORA_HAVE_AVX2_SEARCH)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return CopyAddingCrAvx2;
#endif
#if defined(__SSE2__)
  return CopyAddingCrSse2;
#else
  return CopyAddingCrByBytes;
#endif
}

const CrCopyFunction bestCrCopy = BestCrCopy();

// The fastest search this processor runs, chosen once.
PlainRunStopFunction BestSearch() {
#if defined(VELMORA_HAVE_AVX2_SEARCH)
  __builtin_cpu_init();  // this may run before the compiler's own start-up code
#if defined(VELMORA_HAVE_AVX512_SEARCH)
  if (__builtin_cpu_supports("avx512bw")) return NextRunStopAvx512;
#endif
  if (__builtin_cpu_supports("avx2")) return NextRunStopAvx2;
#endif
#if defined(__SSE2__)
  return NextRunStopSse2;
#else
  return NextRunStopByLines;
#endif
}

const PlainRunStopFunction bestSearch = BestSearch();

LineTallyFunction BestTally() {
#if defined(VELMORA_HAVE_AVX2_SEARCH)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return TallyAvx2;
#endif
#if defined(__SSE2__)
  return TallySse2;
#else
  return TallyByLines;
#endif
}

const LineTallyFunction bestTally = BestTally();

}  // namespace

std::size_t NextPlainRunStop(const char* bytes, std::size_t from, std::size_t limit, char first,
                             char second, bool loneLfStops) {
  return bestSearch(bytes, from, limit, first, second, loneLfStops);
}

std::size_t CopyAddingCr(const char* in, std::size_t size, char* out, char before) {
  return bestCrCopy(in, size, out, before);
}

std::size_t NextLineEndOrBracket(const char* bytes, std::size_t from, std::size_t limit) {
#if defined(__SSE2__)
  return NextLineEndOrBracketSse2(bytes, from, limit);
#else
  return NextLineEndOrBracketByBytes(bytes, from, limit);
#endif
}

std::vector<LineEndOrBracketSearch> LineEndOrBracketSearches() {
  std::vector<LineEndOrBracketSearch> searches = {{"portable", NextLineEndOrBracketByBytes}};
#if defined(__SSE2__)
  searches.push_back({"SSE2", NextLineEndOrBracketSse2});
#endif
  return searches;
}

LineTally TallyPlainLines(const char* bytes, std::size_t from, std::size_t limit, char letter) {
  return bestTally(bytes, from, limit, letter);
}

std::vector<CrCopy> CrCopies() {
  std::vector<CrCopy> copies = {{"portable", CopyAddingCrByBytes}};
#if defined(__SSE2__)
  copies.push_back({"SSE2", CopyAddingCrSse2});
#endif
#if defined(VELMORA_HAVE_AVX2_SEARCH)
  if (__builtin_cpu_supports("avx2")) copies.push_back({"AVX2", CopyAddingCrAvx2});
#endif
  return copies;
}

std::vector<PlainRunStopSearch> PlainRunStopSearches() {
  std::vector<PlainRunStopSearch> searches = {{"portable", NextRunStopByLines}};
#if defined(__SSE2__)
  searches.push_back({"SSE2", NextRunStopSse2});
#endif
#if defined(VELMORA_HAVE_AVX2_SEARCH)
  if (__builtin_cpu_supports("avx2")) searches.push_back({"AVX2", NextRunStopAvx2});
#endif
#if defined(VELMORA_HAVE_AVX512_SEARCH)
  if (__builtin_cpu_supports("avx512bw")) searches.push_back({"AVX-512", NextRunStopAvx512});
#endif
  return searches;
}

std::vector<LineTallyKind> LineTallies() {
  std::vector<LineTallyKind> tallies = {{"portable", TallyByLines}};
#if defined(__SSE2__)
  tallies.push_back({"SSE2", TallySse2});
#endif
#if defined(VELMORA_HAVE_AVX2_SEARCH)
  if (__builtin_cpu_supports("avx2")) tallies.push_back({"AVX2", TallyAvx2});
#endif
  return tallies;
}

}  // namespace velmora
