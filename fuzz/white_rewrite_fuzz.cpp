// white_rewrite_fuzz.cpp: RewriteWhiteLine on arbitrary lines, against the
// regrouping rules written out plainly. A value that is valid UTF-8 must come
// out valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "white_rewrite.h"

namespace {

std::string ReferenceValue(const std::string& value) {
  std::string surnames, initials;
  const std::vector<std::string> words = ReferenceWords(value);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string w = words[i];
    if (i == 0) {
      if (w.back() == ',') w.pop_back();
      surnames = w;
    } else if (i == 1) {
      initials = w;
    } else {
      // The last character and the run of capitals A-Z right before it.
      std::size_t k = w.size() - ReferenceLastCharacterLength(w) + 1;
      while (k > 1 && w[k - 2] >= 'A' && w[k - 2] <= 'Z') --k;
      surnames += "_" + w.substr(0, k - 1);
      initials += "_" + w.substr(k - 1);
    }
  }
  return initials.empty() ? surnames : surnames + ", " + initials;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);
  static WhiteRewriter rewriter;  // one per run, as in the program
  std::string line = original;
  RewriteWhiteLine(line, rewriter);
  const ReferenceSplit split = SplitByRule(original);
  const std::string value = ReferenceValue(split.value);
  FUZZ_CHECK(line == split.head + "\"" + value + "\"]");
  if (IsValidUtf8(split.value)) FUZZ_CHECK(IsValidUtf8(value));

  // A value already in the form "S, I", with no blank but that one space
  // and I not empty, comes back unchanged.
  const std::size_t comma = value.find(", ");
  std::size_t blanks = 0;
  for (const char c : value) blanks += static_cast<unsigned char>(c) <= 32 ? 1 : 0;
  if (comma != std::string::npos && blanks == 1 && comma + 2 < value.size()) {
    std::string again = "[White \"" + value + "\"]";
    RewriteWhiteLine(again, rewriter);
    FUZZ_CHECK(again == "[White \"" + value + "\"]");
  }
  return 0;
}
