// run_end.h: how a run ends: console lines, the fatal stop with its message,
// the checked operation with the error report, and the start-up that every
// program makes first.
#pragma once

#include <string>
#include <string_view>

// Prepares the process for a run: platform start-up and the out-of-memory
// report. Each program's main calls it first.
void StartRun(int argc, char** argv);

// Writes `text` as one console line, checked.
void ConsoleLine(std::string_view text);

// Writes `message` as one checked console line and ends the run with exit
// status 1.
[[noreturn]] void FatalStop(std::string_view message);

// Ends the run with the error report and exit status 1 when an I/O error is
// pending; otherwise does nothing.
void CheckIo();

// Completes standard output and ends the process with `status`, or with 1
// when the console cannot take its last text. No other file is closed.
[[noreturn]] void EndRun(int status);

// The message of the error report for a pending I/O error code.
[[nodiscard]] std::string IoErrorMessage(int code);
