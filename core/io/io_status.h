// io_status.h: the pending I/O error of one run. Readers and writers record
// into the status they are given and go on; the caller looks right after an
// operation (or a short group, such as Write then EndLine) and decides. Only
// the run (core/run) turns a pending error into an end of the process.
#pragma once

#include <utility>

namespace velmora {

class IoStatus {
 public:
  // Records the system's error code, replacing any earlier one.
  void RecordIoError(int code) { pending = code; }
  // The pending error code (0 for none); clears it.
  [[nodiscard]] int TakeIoError() { return std::exchange(pending, 0); }
  // The pending error code, left pending.
  [[nodiscard]] int PendingIoError() const { return pending; }

 private:
  int pending = 0;
};

}  // namespace velmora
