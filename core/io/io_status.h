// io_status.h: the pending I/O error of one run. Readers and writers record
// into the status they are given and go on; the caller looks right after an
// operation (or a short group, such as Write then EndLine) and decides. Only
// the run (core/run) turns a pending error into an end of the process.
//
// While the run writes behind, the status also names the queue its writers
// hand over to: the outcome of a hand-over is then learnt later, from the
// queue (WriteBehind::Failed), and the run settles it at its checks.
#pragma once

#include <cstdint>
#include <utility>

#include "core/io/write_behind.h"

namespace velmora {

class IoStatus {
 public:
  // Records the system's error code, replacing any earlier one.
  void RecordIoError(int code) {
    pending = code;
    recordedAfter = behind != nullptr ? behind->Issued() : 0;
  }
  // The pending error code (0 for none); clears it.
  [[nodiscard]] int TakeIoError() { return std::exchange(pending, 0); }
  // The pending error code, left pending.
  [[nodiscard]] int PendingIoError() const { return pending; }
  // The last write handed over behind when the pending error was recorded:
  // a failed write behind with a later ticket came after it.
  [[nodiscard]] WriteBehind::Ticket RecordedAfter() const { return recordedAfter; }

  // From now on the writers hand over to `queue`; null: each hand-over is
  // made at once, as before.
  void WriteBehindThrough(WriteBehind* queue) { behind = queue; }
  [[nodiscard]] WriteBehind* Behind() const { return behind; }

 private:
  int pending = 0;
  WriteBehind::Ticket recordedAfter = 0;
  WriteBehind* behind = nullptr;
};

}  // namespace velmora
