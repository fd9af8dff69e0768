// line_scan.cpp: the search for the end of a run of plain lines. On x86-64
// (and wherever SSE2 is on) it looks at 16 bytes per step, which keeps the
// copy of unchanged lines close to the speed of copying the file.
#include "line_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Whether position k is a candidate, looked at byte by byte.
bool IsRunStop(const char* bytes, std::size_t k, std::size_t from, std::size_t limit,
               char first, char second) {
  if (bytes[k] == kCr) return k + 1 < limit && bytes[k + 1] != kLf;
  return k > from && bytes[k] == first && bytes[k - 1] == kLf &&
         (k + 1 >= limit || bytes[k + 1] == second);
}

}  // namespace

std::size_t NextRunStopByLines(const char* bytes, std::size_t from, std::size_t limit,
                               char first, char second) {
  std::size_t k = from;
  while (k < limit) {
    const void* cr = std::memchr(bytes + k, kCr, limit - k);
    if (cr == nullptr) return limit;
    k = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes);
    if (k + 1 >= limit) return limit;
    if (bytes[k + 1] != kLf) return k;
    k += 2;  // the start of the next line
    if (k < limit && IsRunStop(bytes, k, from, limit, first, second)) return k;
  }
  return limit;
}

#if defined(__SSE2__)

std::size_t NextRunStop(const char* bytes, std::size_t from, std::size_t limit, char first,
                        char second) {
  if (from >= limit) return limit;
  if (IsRunStop(bytes, from, from, limit, first, second)) return from;
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i firstByte = _mm_set1_epi8(first);
  const __m128i secondByte = _mm_set1_epi8(second);
  std::size_t k = from + 1;
  // Each step reads bytes k - 1 to k + 16, all of them before `limit`.
  for (; k + 17 <= limit; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k + 1));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k - 1));
    const __m128i bareCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
    const __m128i lineStart =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(here, firstByte), _mm_cmpeq_epi8(next, secondByte)),
                      _mm_cmpeq_epi8(before, lf));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bareCr, lineStart)));
    if (mask != 0) return k + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; k < limit; ++k) {
    if (IsRunStop(bytes, k, from, limit, first, second)) return k;
  }
  return limit;
}

#else

std::size_t NextRunStop(const char* bytes, std::size_t from, std::size_t limit, char first,
                        char second) {
  return NextRunStopByLines(bytes, from, limit, first, second);
}

#endif
