// tag_program.h: what a tag program adds to the shared run: its texts, the
// tag prefix of the lines it rewrites, and its own steps. The driver calls
// the steps in the order they are declared here; each may end the run only
// through the Run it is given. A check reads what a run reads through
// Rewrite and NotATagLine alone, with a ProgramCheck of its own beside them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/run/run.h"

namespace velmora {

// The banner and usage lines of a program.
struct ProgramText {
  std::string_view titleLine;                    // begins with the program's name
  std::string_view descriptionLine;              // the banner's second line
  std::span<const std::string_view> usageLines;  // shown when no argument is given
};

class TagProgram {
 public:
  virtual ~TagProgram() = default;

  [[nodiscard]] virtual const ProgramText& Text() const = 0;
  // A line is rewritten when it begins with this, byte for byte. It begins
  // with `[`, as every PGN tag does (the plain-run search finds tags joined
  // to a result by it).
  [[nodiscard]] virtual std::string_view TagPrefix() const = 0;

  // After the paths are derived, before the input is opened (evfix loads
  // evfix.txt here).
  virtual void BeforeInput(Run&) {}
  // After new.pgn has been created (evfix creates troubles.txt here).
  virtual void AfterOutput(Run&) {}
  // Rewrites one tag line, in place: it is `head"value"]`, what followed its
  // `]` set aside by the driver.
  virtual void Rewrite(std::string& line, Run& run) = 0;
  // The short path of the usual tag line, from a view: `line` is the tag
  // prefix (which holds no quote), a quote, a value and `"]`, nothing after
  // the bracket. Writes the rewritten line into `out` (kUsualLineRoom
  // bytes) and gives its length, or kNotUsual when the line takes Rewrite;
  // gives the same line as Rewrite wherever it takes one. May give
  // kUsualUnchanged instead, writing nothing, for a line that goes out as it
  // stands.
  virtual std::size_t RewriteUsual(std::string_view line, char* out, Run& run) = 0;
  // A line that begins with the tag prefix but is no tag line: it is counted
  // and copied unchanged; the program may report it (evfix lists it).
  virtual void NotATagLine(std::string_view /*line*/, Run&) {}
  // After the input and new.pgn have been closed (evfix closes troubles.txt).
  virtual void AfterClose(Run&) {}
  // After the "Database converted" line (evfix prints its problem counts).
  virtual void Summary(Run&) {}
};

}  // namespace velmora
