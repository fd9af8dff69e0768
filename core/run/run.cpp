// run.cpp: every end of a run goes through Run::End, which completes the
// console and nothing else; the error report is written in fixed storage,
// since it may run because memory is gone.
#include "core/run/run.h"

#include <cstdio>
#include <new>

#include "core/platform/platform.h"

namespace velmora {
namespace {

// Taken at start-up: the report must not need memory when memory is gone.
std::string moduleName;
// The run whose console takes the report of exhausted memory, which comes
// from inside the C++ runtime with no run at hand.
Run* theRun = nullptr;

// Writes the two-line error report and ends with exit status 1. It builds the
// report in fixed storage, since it may run because memory is gone; if even
// the report cannot be written, the process ends at once.
[[noreturn]] void ErrorReport(Run& run, std::string_view kind, std::string_view message,
                              const void* address) {
  static bool reporting = false;
  if (reporting) platform::EndProcess(1);
  reporting = true;

  char head[160];
  const int headLength = std::snprintf(head, sizeof head, "Exception %.*s in module ",
                                       static_cast<int>(kind.size()), kind.data());
  char tail[40];
  const int tailLength = std::snprintf(tail, sizeof tail, " at %08X.\n",
                                       static_cast<unsigned>(platform::ImageOffset(address)));
  LineWriter& console = run.Console();
  console.Write(std::string_view(head, static_cast<std::size_t>(headLength)));
  console.Write(moduleName);
  console.Write(std::string_view(tail, static_cast<std::size_t>(tailLength)));
  console.Write(message);
  if (message.empty() || message.back() != '.') console.Write(".");
  console.EndLine();
  console.Close();
  (void)run.Status().TakeIoError();
  platform::EndProcess(1);
}

// Runs when operator new finds no memory: the report, never an exception.
// The caller is inside the C++ runtime, whose place differs from run to run,
// so the report names this handler: one fixed place in the program.
[[noreturn]] void OutOfMemory() {
  if (theRun == nullptr) platform::EndProcess(1);
  ErrorReport(*theRun, "OutOfMemory", "Out of memory", reinterpret_cast<const void*>(&OutOfMemory));
}

}  // namespace

Run::Run(int argc, char** argv) {
  platform::StartProcess(argc, argv);
  moduleName = platform::ProgramFileName();
  theRun = this;
  std::set_new_handler(OutOfMemory);
}

LineWriter& Run::Console() {
  if (!console.IsOpen()) console.OpenStandardOutput();
  return console;
}

// Completes standard output and ends the process. Other files stay as far as
// they were handed to the system. When the console cannot take its last text
// the run cannot be called a success.
void Run::End(int exitStatus) {
  Console().Close();
  if (status.TakeIoError() != 0) exitStatus = 1;
  platform::EndProcess(exitStatus);
}

std::string IoErrorMessage(int code) {
  switch (platform::KindOfIoError(code)) {
    case platform::IoErrorKind::kFileNotFound:
      return "File not found";
    case platform::IoErrorKind::kInvalidFilename:
      return "Invalid filename";
    case platform::IoErrorKind::kTooManyOpenFiles:
      return "Too many open files";
    case platform::IoErrorKind::kAccessDenied:
      return "File access denied";
    case platform::IoErrorKind::kOther:
      break;
  }
  return "I/O error " + std::to_string(code);
}

// Not inlined, so that its return address names the check that failed.
__attribute__((noinline)) void Run::CheckIo() {
  if (status.PendingIoError() == 0) return;
  const std::string message = IoErrorMessage(status.TakeIoError());
  ErrorReport(*this, "IoError", message, __builtin_return_address(0));
}

void Run::ConsoleLine(std::string_view text) {
  Console().WriteLine(text);
  CheckIo();
}

void Run::FatalStop(std::string_view message) {
  ConsoleLine(message);
  End(1);  // the run did not complete: scripts must be able to tell
}

}  // namespace velmora
