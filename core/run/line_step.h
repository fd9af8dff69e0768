// line_step.h: the walk of one line that is no plain run, written once for
// the run and the check: read it, take the byte order mark off its start,
// and, when it begins with the tag prefix, judge its shape and rewrite it in
// place. Here a run and a check part: the run counts the line and writes it,
// the check compares what it read with what the run would write. Inline, so
// that the run's loop holds it whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/io/line_reader.h"
#include "core/run/run.h"
#include "core/run/tag_program.h"
#include "core/text/tag_line.h"

namespace velmora {

// A line as ReadOneLine gave it.
struct LineTaken {
  LineEnd end = LineEnd::kNone;
  bool marked = false;  // a byte order mark began it: taken off, written back before it
};

// Reads the next line into `line`, its byte order mark taken off (Windows
// files joined: the mark stays in front of the line, which is judged after
// it). May end the process.
[[gnu::always_inline]] inline LineTaken ReadOneLine(LineReader& input, Run& run,
                                                    std::string& line) {
  const LineEnd end = input.ReadLine(line);
  run.StopOnIoError("Cannot read input database");
  return {end, input.TakeLineMark(line)};
}

// Where the value of a rewritten tag line stood in the line as it was read.
struct TagJudgement {
  bool isTag = false;  // a tag line, rewritten; else copied as it is
  std::size_t valueAt = 0;
  std::size_t valueLength = 0;
};

// Hands a line that begins with the tag prefix to the program: a tag line is
// rewritten with what follows its `]` set aside meanwhile and written back
// after it, so that a second tag or a comment never becomes part of the
// value; any other line stays as it is, and the program is told of it.
[[gnu::always_inline]] inline TagJudgement RewriteTagLine(TagProgram& program,
                                                          std::size_t prefixLength, Run& run,
                                                          std::string& line, std::string& tail) {
  TagShape shape;
  if (!FindTagShape(line, prefixLength, shape)) {
    program.NotATagLine(line, run);
    return {};
  }
  SetTailAside(line, shape, tail);
  program.Rewrite(line, run);
  line += tail;
  return {true, shape.openQuote + 1, shape.closeQuote - shape.openQuote - 1};
}

}  // namespace velmora
