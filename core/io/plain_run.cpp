// plain_run.cpp: runs of plain lines from the read buffer to the write buffer.
#include "core/io/plain_run.h"

namespace velmora {

bool CopyPlainRun(LineReader& input, LineWriter& output, std::string_view prefix) {
  if (output.HandsOverEachLine()) return false;
  // The run's text, its added CRs included, fills the write buffer at most once.
  const PlainRun run = input.ReadPlainRun(prefix, output.BufferSize());
  if (run.bytes.empty()) return false;
  if (run.hasLoneLf) {
    output.WriteEndingInCrLf(run.bytes);
  } else {
    output.Write(run.bytes);
  }
  return true;
}

}  // namespace velmora
