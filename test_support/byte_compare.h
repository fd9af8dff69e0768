// byte_compare.h: comparing byte strings that may be large or hold any byte,
// with a failure message that shows the first differing offset and the bytes
// around it instead of both strings whole.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace velmora {

// Bytes as C-like text: printable ASCII as it is, the rest escaped.
inline std::string ShowBytes(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 32 && byte < 127) {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
  }
  return shown;
}

inline testing::AssertionResult SameBytes(std::string_view want, std::string_view got) {
  if (want == got) return testing::AssertionSuccess();
  const std::size_t common = std::min(want.size(), got.size());
  std::size_t at = 0;
  while (at < common && want[at] == got[at]) ++at;
  const std::size_t from = at > 40 ? at - 40 : 0;
  return testing::AssertionFailure()
         << "first difference at offset " << at << " (sizes: want " << want.size() << ", got "
         << got.size() << ")\n  want: ..." << ShowBytes(want.substr(from, 120)) << "\n  got:  ..."
         << ShowBytes(got.substr(from, 120));
}

}  // namespace velmora
