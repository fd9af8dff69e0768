// run.h: one run of a tag program: the I/O status that its readers and
// writers record into, the console, and every way the run ends: a completed
// run, the fatal stop with its message, and the error report. This layer is
// the only code that ends the process; every call below that may end it says
// so.
#pragma once

#include <string>
#include <string_view>

#include "core/io/io_status.h"
#include "core/io/line_writer.h"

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

  // Writes `text` as one console line, checked: may end the process.
  void ConsoleLine(std::string_view text);

  // Writes `message` as one checked console line and ends the run with exit
  // status 1. Ends the process.
  [[noreturn]] void FatalStop(std::string_view message);

  // When an I/O error is pending, takes it and ends the run with `message`
  // as FatalStop does; otherwise does nothing. May end the process.
  void StopOnIoError(std::string_view message) {
    if (status.TakeIoError() != 0) FatalStop(message);
  }

  // When an I/O error is pending, ends the run with the error report and
  // exit status 1; otherwise does nothing. May end the process.
  void CheckIo();

  // Completes the console and ends the process with `status`, or with 1 when
  // the console cannot take its last text. No other file is closed.
  [[noreturn]] void End(int status);

 private:
  IoStatus status;
  LineWriter console{status};
};

// The message of the error report for a pending I/O error code.
[[nodiscard]] std::string IoErrorMessage(int code);

}  // namespace velmora
