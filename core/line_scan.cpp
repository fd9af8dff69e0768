// line_scan.cpp: the search for the end of a run of plain lines. On x86-64
// it looks at 16 bytes per step (SSE2), or 32 where the processor has AVX2,
// which keeps the copy of unchanged lines close to the speed of copying the
// file; elsewhere it goes from line end to line end.
#include "line_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VELMORA_HAVE_AVX2_SEARCH 1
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

#if defined(__SSE2__)

std::size_t NextRunStopSse2(const char* bytes, std::size_t from, std::size_t limit, char first,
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
    const __m128i lineStart = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(here, firstByte), _mm_cmpeq_epi8(next, secondByte)),
        _mm_cmpeq_epi8(before, lf));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bareCr, lineStart)));
    if (mask != 0) return k + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; k < limit; ++k) {
    if (IsRunStop(bytes, k, from, limit, first, second)) return k;
  }
  return limit;
}

#endif

#if defined(VELMORA_HAVE_AVX2_SEARCH)

__attribute__((target("avx2"))) std::size_t NextRunStopAvx2(const char* bytes, std::size_t from,
                                                            std::size_t limit, char first,
                                                            char second) {
  if (from >= limit) return limit;
  if (IsRunStop(bytes, from, from, limit, first, second)) return from;
  const __m256i cr = _mm256_set1_epi8(kCr);
  const __m256i lf = _mm256_set1_epi8(kLf);
  const __m256i firstByte = _mm256_set1_epi8(first);
  const __m256i secondByte = _mm256_set1_epi8(second);
  std::size_t k = from + 1;
  // Each step reads bytes k - 1 to k + 32, all of them before `limit`.
  for (; k + 33 <= limit; k += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + k));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + k + 1));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + k - 1));
    const __m256i bareCr =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr));
    const __m256i lineStart = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(here, firstByte), _mm256_cmpeq_epi8(next, secondByte)),
        _mm256_cmpeq_epi8(before, lf));
    const unsigned mask =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(bareCr, lineStart)));
    if (mask != 0) return k + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; k < limit; ++k) {
    if (IsRunStop(bytes, k, from, limit, first, second)) return k;
  }
  return limit;
}

#endif

using Search = std::size_t (*)(const char*, std::size_t, std::size_t, char, char);

// The fastest search this processor runs, chosen once.
Search BestSearch() {
#if defined(VELMORA_HAVE_AVX2_SEARCH)
  __builtin_cpu_init();  // this may run before the compiler's own start-up code
  if (__builtin_cpu_supports("avx2")) return NextRunStopAvx2;
#endif
#if defined(__SSE2__)
  return NextRunStopSse2;
#else
  return NextRunStopByLines;
#endif
}

const Search bestSearch = BestSearch();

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

std::size_t NextRunStop(const char* bytes, std::size_t from, std::size_t limit, char first,
                        char second) {
  return bestSearch(bytes, from, limit, first, second);
}

std::size_t CopyAddingCr(const char* in, std::size_t from, std::size_t size, char* out,
                         std::size_t& at, std::size_t outLimit, char& before) {
#if defined(__SSE2__)
  // Locals, not the references: every byte stored through `out` could
  // otherwise change them, and they would be read again at every step.
  std::size_t next = from;
  std::size_t put = at;
  char last = before;
  const __m128i lf = _mm_set1_epi8(kLf);
  // Each step reads bytes next to next + 30 and writes at most 47 bytes.
  while (next + 32 <= size && put + 64 <= outLimit) {
    const char* const source = in + next;
    char* const target = out + put;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    unsigned lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), block);
    std::size_t added = 0;
    while (lfs != 0) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(lfs));
      lfs &= lfs - 1;
      if ((k == 0 ? last : source[k - 1]) == kCr) continue;
      // The CR goes in, and the block from its LF on moves one place along.
      target[k + added] = kCr;
      ++added;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + k + added),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k)));
    }
    last = source[15];
    next += 16;
    put += 16 + added;
  }
  at = put;
  before = last;
  return next;
#else
  (void)in, (void)size, (void)out, (void)at, (void)outLimit, (void)before;
  return from;
#endif
}

std::vector<RunStopSearch> RunStopSearches() {
  std::vector<RunStopSearch> searches = {{"by lines", NextRunStopByLines}};
#if defined(__SSE2__)
  searches.push_back({"SSE2", NextRunStopSse2});
#endif
#if defined(VELMORA_HAVE_AVX2_SEARCH)
  if (__builtin_cpu_supports("avx2")) searches.push_back({"AVX2", NextRunStopAvx2});
#endif
  return searches;
}
