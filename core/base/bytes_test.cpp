// bytes_test.cpp: the inline copy of a tag line's parts.
#include "core/base/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {

namespace {

// Every size up to a few steps, each at every offset of a step: the bytes
// copied are the source's, and no byte around them is touched.
TEST(CopyShort, CopiesExactlyTheBytesAskedFor) {
  std::string source(100, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 50);
  for (std::size_t size = 0; size <= 70; ++size) {
    for (std::size_t at = 0; at < 16; ++at) {
      std::string target(100, '.');
      CopyShort(target.data() + 8, source.data() + at, size);
      const std::string want =
          std::string(8, '.') + source.substr(at, size) + std::string(92 - size, '.');
      ASSERT_EQ(want, target) << "size " << size << " from " << at;
    }
  }
}

}  // namespace
}  // namespace velmora
