// whfix_check.h: whfix's part of the check: White values outside the
// Velmora form ("Surname, I. CoauthorIN ..."), which a run regroups all the
// same, and lines that begin with the prefix but are no tag line.
#pragma once

#include "core/check/check.h"
#include "core/text/tag_line.h"
#include "whfix/white_rewrite.h"

namespace velmora {

class WhfixCheck final : public ProgramCheck {
 public:
  void TagLine(const CheckedLine& line, Findings& findings, Run& run) override;

 private:
  WordCursor cursor;  // its room kept from line to line
  WhiteWork again;    // a value's rewrite, made again to see what it escapes
};

}  // namespace velmora
