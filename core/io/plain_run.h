// plain_run.h: the copy of lines that need no rewriting in runs, straight
// from the read buffer to the write buffer.
#pragma once

#include <string_view>

#include "core/io/line_reader.h"
#include "core/io/line_writer.h"

namespace velmora {

// Copies the next run of lines that need no rewriting (none begins with
// `prefix`) from `input` to `output`, with the bytes and hand-over points of
// copying them line by line (ReadLine, WriteLine). A run fills the write buffer at most once, so
// after a failed hand-over no more text goes out before the caller stops, as
// when each line is written and checked on its own. Copies nothing to a
// writer that hands over every line (a console or other device). False when
// nothing was copied: the next line is then read with ReadLine.
bool CopyPlainRun(LineReader& input, LineWriter& output, std::string_view prefix);

}  // namespace velmora
