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
  // The co-author words of one line that end in no capital initials, each
  // with the last character a run takes for them, and those with a comma.
  NamedWords noInitials;
  NamedWords withComma;
  WhiteWork again;  // a value's rewrite, made again to see what it escapes
};

}  // namespace velmora
