// run_end.cpp: every end of a run goes through EndRun, which completes the
// console and nothing else; the error report is written in fixed storage,
// since it may run because memory is gone.
#include "run_end.h"

#include <cstdio>
#include <new>

#include "line_file.h"
#include "platform.h"

namespace {

// Taken at start-up: the report must not need memory when memory is gone.
std::string moduleName;

// Writes the two-line error report and ends with exit status 1. It builds the
// report in fixed storage, since it may run because memory is gone; if even
// the report cannot be written, the process ends at once.
[[noreturn]] void ErrorReport(std::string_view kind, std::string_view message,
                              const void* address) {
  static bool reporting = false;
  if (reporting) platform::EndProcess(1);
  reporting = true;

  char head[160];
  const int headLength = std::snprintf(
      head, sizeof head, "Exception %.*s in module ", static_cast<int>(kind.size()), kind.data());
  char tail[40];
  const int tailLength = std::snprintf(tail, sizeof tail, " at %08X.\n",
                                       static_cast<unsigned>(platform::ImageOffset(address)));
  LineWriter& console = Console();
  console.Write(std::string_view(head, static_cast<std::size_t>(headLength)));
  console.Write(moduleName);
  console.Write(std::string_view(tail, static_cast<std::size_t>(tailLength)));
  console.Write(message);
  if (message.empty() || message.back() != '.') console.Write(".");
  console.EndLine();
  console.Close();
  (void)TakeIoError();
  platform::EndProcess(1);
}

// Runs when operator new finds no memory: the report, never an exception.
// The caller is inside the C++ runtime, whose place differs from run to run,
// so the report names this handler: one fixed place in the program.
[[noreturn]] void OutOfMemory() {
  ErrorReport("OutOfMemory", "Out of memory", reinterpret_cast<const void*>(&OutOfMemory));
}

}  // namespace

// Completes standard output and ends the process. Other files stay as far as
// they were handed to the system. When the console cannot take its last text
// the run cannot be called a success.
void EndRun(int status) {
  LineWriter& console = Console();
  console.Close();
  if (TakeIoError() != 0) status = 1;
  platform::EndProcess(status);
}

void StartRun(int argc, char** argv) {
  platform::StartProcess(argc, argv);
  moduleName = platform::ProgramFileName();
  std::set_new_handler(OutOfMemory);
}

std::string IoErrorMessage(int code) {
  switch (platform::KindOfIoError(code)) {
    case platform::IoErrorKind::kFileNotFound: return "File not found";
    case platform::IoErrorKind::kInvalidFilename: return "Invalid filename";
    case platform::IoErrorKind::kTooManyOpenFiles: return "Too many open files";
    case platform::IoErrorKind::kAccessDenied: return "File access denied";
    case platform::IoErrorKind::kOther: break;
  }
  return "I/O error " + std::to_string(code);
}

// Not inlined, so that its return address names the check that failed.
__attribute__((noinline)) void CheckIo() {
  if (PendingIoError() == 0) return;
  const std::string message = IoErrorMessage(TakeIoError());
  ErrorReport("IoError", message, __builtin_return_address(0));
}

void ConsoleLine(std::string_view text) {
  Console().WriteLine(text);
  CheckIo();
}

void FatalStop(std::string_view message) {
  ConsoleLine(message);
  EndRun(1);  // the run did not complete: scripts must be able to tell
}
