// copy_plain_run.h: the copy of plain runs from a reader to a writer, as
// the run's loop writes runs, for the tests that hold runs to line-by-line
// copies.
#pragma once

#include <string_view>

#include "core/io/line_reader.h"
#include "core/io/line_writer.h"

namespace velmora {

// Writes the lines of `run`, its lone LFs made CR LF.
inline void WritePlainRun(LineWriter& output, const PlainRun& run) {
  if (run.hasLoneLf) {
    output.WriteEndingInCrLf(run.bytes);
  } else {
    output.Write(run.bytes);
  }
}

// Copies the next run of lines that need no rewriting (none begins with
// `prefix`) from `input` to `output`, its lone LFs made CR LF. A run fills
// the write buffer at most once. Copies nothing to a writer that hands over
// every line (a console or other device). False when nothing was copied:
// the next line is then read with ReadLine.
inline bool CopyPlainRun(LineReader& input, LineWriter& output, std::string_view prefix) {
  if (output.HandsOverEachLine()) return false;
  const PlainRun run = input.ReadPlainRun(prefix, output.BufferSize());
  if (run.bytes.empty()) return false;
  WritePlainRun(output, run);
  return true;
}

}  // namespace velmora
