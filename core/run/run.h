// run.h: one run of a tag program: the I/O status that its readers and
// writers record into, the console, and every way the run ends: a completed
// run, the fatal stop with its message, and the error report. This layer is
// the only code that ends the process; every call below that may end it says
// so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/io/io_status.h"
#include "core/io/line_writer.h"
#include "core/io/write_behind.h"

namespace velmora {

class Run {
 public:
  // Prepares the process for the run (platform start-up, the out-of-memory
  // report); made once, first thing in a program's main.
  Run(int argc, char** argv);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The pending I/O error of this run; hand it to every reader and writer.
  [[nodiscard]] IoStatus& Status() { return status; }

  // Standard output, opened at its first use. Its lines are checked unless
  // the caller says otherwise.
  [[nodiscard]] LineWriter& Console();

  // From now on every write of the run (files and console) goes through one
  // queue carried out on a thread of its own, in order, while the run goes
  // on. The checks behave as if each write were made at once: a failed
  // write stops the run where the check after it would have stopped it.
  // Stays as it is when no thread can be started.
  void StartWritingBehind();

  // Writes `text` as one console line, checked: may end the process.
  void ConsoleLine(std::string_view text);

  // Writes `message` as one checked console line and ends the run with exit
  // status 1. Ends the process.
  [[noreturn]] void FatalStop(std::string_view message);

  // When an I/O error is pending, takes it and ends the run with `message`
  // as FatalStop does; otherwise does nothing. May end the process.
  void StopOnIoError(std::string_view message) {
    if (!Quiet()) StopOnIoErrorAt(message);
  }

  // When an I/O error is pending, ends the run with the error report and
  // exit status 1; otherwise does nothing. May end the process.
  void CheckIo();

  // Completes the console and ends the process with `status`, or with 1 when
  // the console cannot take its last text. No other file is closed.
  [[noreturn]] void End(int status);

 private:
  // Waits for every write behind; when one failed, stops as the check that
  // would have met it did, or leaves its error pending for the next check
  // when none has passed since. May end the process.
  void SettleWrites();

  // A check of the run: what it does with an error it meets.
  struct CheckPlace {
    std::string_view message;       // stops with this message (StopOnIoError)
    const void* address = nullptr;  // otherwise the error report naming this place
    std::uint64_t consoleMark = 0;  // the console's text when it passed
  };
  // The writes behind whose check is remembered: more than can be in flight.
  static constexpr std::size_t kCheckedWrites = 64;

  // Nothing for a check to do: no error pending, no write handed over since
  // the last check, none failed.
  [[nodiscard]] bool Quiet() const {
    const WriteBehind* queue = status.Behind();
    return status.PendingIoError() == 0 &&
           (queue == nullptr || (queue->Issued() == checkedThrough && !queue->Failed()));
  }
  void StopOnIoErrorAt(std::string_view message);
  // The error code that the check at `here` meets (0 for none), after the
  // writes behind are settled; the writes handed over since the last check
  // become this check's to meet. May end the process.
  [[nodiscard]] int Settle(const CheckPlace& here);
  [[noreturn]] void ActOn(const CheckPlace& place, int code);

  IoStatus status;
  LineWriter console{status};
  std::unique_ptr<WriteBehind> behind;
  CheckPlace checkOf[kCheckedWrites];      // by ticket, modulo the size
  WriteBehind::Ticket checkedThrough = 0;  // the last write a check has taken on
};

// The message of the error report for a pending I/O error code.
[[nodiscard]] std::string IoErrorMessage(int code);

}  // namespace velmora
