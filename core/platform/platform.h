// platform.h: the only door to the operating system. One implementation file
// per platform (platform_posix.cpp, platform_win32.cpp); nothing else in the
// products includes a system header. Platform code translates, it does not
// decide: every failure comes back as the system's own error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/file_handle.h"

namespace velmora::platform {

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
using velmora::FileHandle;
using velmora::kNoFile;

// How the error report names a pending error code.
enum class IoErrorKind {
  kFileNotFound,
  kInvalidFilename,
  kTooManyOpenFiles,
  kAccessDenied,
  kOther
};

// Called once before anything else: makes the process safe to run (standard
// handles reserved so no data file lands on them, broken pipes reported as
// write errors instead of signals) and remembers how it was started.
void StartProcess(int argc, char** argv);

// Command-line argument `n` (1 the first after the program's own name);
// false when the command line holds fewer.
[[nodiscard]] bool Argument(std::size_t n, std::string& argument);

// The length of the directory part of `path`, up to and including its last
// directory separator (or drive colon on Windows); 0 when there is none.
[[nodiscard]] std::size_t DirectoryPartLength(std::string_view path);

// Opens an existing regular file (or device, or pipe) for reading, sharing it
// with readers only. Returns 0 or the system's error code.
[[nodiscard]] int OpenForReading(const std::string& path, FileHandle& file);

// Opens a database for reading as OpenForReading does; on Windows a
// character device fails with the code of a missing file, before a byte is
// read: there a DOS device name (NUL, AUX, COM1, ...) names its device in
// every folder and with every extension, so it is never the file the user
// meant. POSIX reads a device named there (a terminal, /dev/stdin) as any
// file.
[[nodiscard]] int OpenDatabaseForReading(const std::string& path, FileHandle& file);

// Creates or empties a file for writing, sharing it with readers only. Fails
// before any byte is lost when the file is read-only, held by another writer
// or reader that forbids writing, or open for reading or writing in this
// process (also where the file system takes no locks). Never waits: a named
// pipe without a reader fails.
[[nodiscard]] int CreateForWriting(const std::string& path, FileHandle& file);

// One system read of at most `capacity` bytes; `got` is 0 at the end.
[[nodiscard]] int ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got);

// Hands all of `bytes` to the system, looping over short writes.
[[nodiscard]] int WriteAll(FileHandle file, std::string_view bytes);

// Closes the file; never retried. Returns 0 or the system's error code.
[[nodiscard]] int CloseFile(FileHandle file);

[[nodiscard]] FileHandle StandardOutput();

// True when `path` names the open file `file`, by any name or link; false
// when it does not, or cannot be looked at. Creates and opens nothing that
// could change the file.
[[nodiscard]] bool NamesOpenFile(const std::string& path, FileHandle file);

// True when the file is a character device, such as a console.
[[nodiscard]] bool IsCharacterDevice(FileHandle file);

[[nodiscard]] IoErrorKind KindOfIoError(int code);

// The running program's file name without its directory.
[[nodiscard]] std::string ProgramFileName();

// `address` counted from the start of the program's image.
[[nodiscard]] std::uint32_t ImageOffset(const void* address);

// Ends the process at once with `status`; no file is flushed or closed.
[[noreturn]] void EndProcess(int status);

}  // namespace velmora::platform
