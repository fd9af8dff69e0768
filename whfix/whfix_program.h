// whfix_program.h: Whfix, the co-author converter: the shared run for
// "[White " lines, with nothing of its own besides the rewriting.
#pragma once

#include <string>

#include "core/run/tag_program.h"
#include "whfix/white_rewrite.h"

namespace velmora {

class WhfixProgram final : public TagProgram {
 public:
  [[nodiscard]] const ProgramText& Text() const override;
  [[nodiscard]] std::string_view TagPrefix() const override { return "[White "; }
  void Rewrite(std::string& line, Run& run) override;
  std::size_t RewriteUsual(std::string_view line, char* out, Run&) override {
    return RewriteUsualWhiteLine(line, TagPrefix().size(), out);
  }

 private:
  WhiteWork work;
};

}  // namespace velmora
