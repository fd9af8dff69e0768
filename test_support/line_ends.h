// line_ends.h: expected texts written with "\n" and turned into the CR LF
// lines that the programs write.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// `text` with every "\n" made CR LF; a CR already before it is kept, so
// "\r\n" becomes "\r\r\n".
inline std::string CrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace velmora
