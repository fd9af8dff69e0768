// inject.cpp: a preloaded library that makes system calls fail on one named
// file, so that the built programs can be run against faults that a healthy
// machine never shows (a disk that fails in the middle of a file, a close that
// fails, a file system without locks, a console that stops taking text).
//
// Driven by the environment; without VELMORA_FAULT_FILE nothing changes.
//   VELMORA_FAULT_FILE   the file to fail: every path opened whose last
//                        component equals it, "*" for every path opened, or
//                        "-" for standard output
//   VELMORA_FAULT_CALL   read, write, close, flock or open
//   VELMORA_FAULT_ERRNO  the error code of a failing call (default EIO); 0
//                        makes a failing read or write return 0 instead:
//                        no byte and no error
//   VELMORA_FAULT_AFTER_CALLS  calls of that kind on the file that still
//                        succeed (0, the first fails, when neither limit is set)
//   VELMORA_FAULT_AFTER_BYTES  bytes that read or write still pass; the call
//                        that would cross the limit is cut short at it, and
//                        the next one fails
//   VELMORA_FAULT_CHUNK  read and write pass at most this many bytes per call
//                        (short reads and writes); alone, it fails nothing
//   VELMORA_FAULT_TIMES  how many calls fail before the file behaves again
//                        (default: every later call)
//   VELMORA_FAULT_TEE    a file that receives a copy of every byte written
//                        successfully to the named file (to watch a console)
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using CloseFn = int (*)(int);
using FlockFn = int (*)(int, int);

constexpr int kMaxFd = 1024;

struct Injector {
  bool ready = false;
  const char* file = nullptr;  // null: inject nothing
  const char* call = "";
  int error = EIO;
  long long afterCalls = -1;  // -1: no call limit
  long long afterBytes = -1;  // -1: no byte limit
  long long times = -1;       // -1: fail for good
  long long chunk = 0;        // 0: calls pass whole
  const char* tee = nullptr;
  long long callsDone = 0;
  long long bytesDone = 0;
  bool watched[kMaxFd] = {};
  OpenFn realOpen = nullptr;
  ReadFn realRead = nullptr;
  WriteFn realWrite = nullptr;
  CloseFn realClose = nullptr;
  FlockFn realFlock = nullptr;
};

Injector state;

long long NumberFrom(const char* name, long long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoll(text, nullptr, 10) : fallback;
}

Injector& Get() {
  if (state.ready) return state;
  state.realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
  state.realRead = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  state.realWrite = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  state.realClose = reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
  state.realFlock = reinterpret_cast<FlockFn>(dlsym(RTLD_NEXT, "flock"));
  state.file = std::getenv("VELMORA_FAULT_FILE");
  if (state.file != nullptr && *state.file == '\0') state.file = nullptr;
  if (const char* call = std::getenv("VELMORA_FAULT_CALL")) state.call = call;
  state.error = static_cast<int>(NumberFrom("VELMORA_FAULT_ERRNO", EIO));
  state.afterCalls = NumberFrom("VELMORA_FAULT_AFTER_CALLS", -1);
  state.afterBytes = NumberFrom("VELMORA_FAULT_AFTER_BYTES", -1);
  state.times = NumberFrom("VELMORA_FAULT_TIMES", -1);
  state.chunk = NumberFrom("VELMORA_FAULT_CHUNK", 0);
  if (state.afterCalls < 0 && state.afterBytes < 0 && state.chunk <= 0) state.afterCalls = 0;
  state.tee = std::getenv("VELMORA_FAULT_TEE");
  if (state.file != nullptr && std::strcmp(state.file, "-") == 0) state.watched[1] = true;
  state.ready = true;
  return state;
}

bool Watched(int fd, const char* call) {
  const Injector& s = Get();
  return s.file != nullptr && fd >= 0 && fd < kMaxFd && s.watched[fd] &&
         std::strcmp(s.call, call) == 0;
}

bool NameMatches(const char* path) {
  const Injector& s = Get();
  if (s.file == nullptr || path == nullptr) return false;
  if (std::strcmp(s.file, "*") == 0) return true;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, s.file) == 0;
}

// Whether the calls on the file have run out: then this one fails, as long as
// failures remain.
bool FailNow() {
  Injector& s = Get();
  if (s.times == 0) return false;
  if (s.afterCalls >= 0 && s.callsDone >= s.afterCalls) {
    if (s.times > 0) --s.times;
    return true;
  }
  return false;
}

// The part of `count` bytes that may still pass; 0 means this call fails.
size_t BytesAllowed(size_t count) {
  const Injector& s = Get();
  if (s.afterBytes < 0 || s.times == 0) return count;
  const long long left = s.afterBytes - s.bytesDone;
  if (left <= 0) return 0;
  return static_cast<unsigned long long>(left) < count ? static_cast<size_t>(left) : count;
}

int Fail() {
  Injector& s = Get();
  if (s.error == 0) return 0;
  errno = s.error;
  return -1;
}

void Tee(const void* bytes, size_t count) {
  Injector& s = Get();
  if (s.tee == nullptr || count == 0) return;
  const int fd = s.realOpen(s.tee, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)s.realWrite(fd, bytes, count);
  (void)s.realClose(fd);
}

int OpenCommon(const char* path, int flags, mode_t mode) {
  Injector& s = Get();
  const bool named = NameMatches(path);
  if (named && std::strcmp(s.call, "open") == 0) {
    if (FailNow()) return Fail();
    ++s.callsDone;
  }
  const int fd = s.realOpen(path, flags, mode);
  if (fd >= 0 && fd < kMaxFd) s.watched[fd] = named;
  return fd;
}

ssize_t ReadWrite(int fd, void* readInto, const void* writeFrom, size_t count) {
  Injector& s = Get();
  const bool reading = readInto != nullptr;
  if (!Watched(fd, reading ? "read" : "write")) {
    return reading ? s.realRead(fd, readInto, count) : s.realWrite(fd, writeFrom, count);
  }
  if (FailNow()) return Fail();
  const size_t allowed = BytesAllowed(count);
  if (allowed == 0 && count != 0) {
    if (s.times > 0) --s.times;
    return Fail();
  }
  ++s.callsDone;
  const size_t pass = s.chunk > 0 && static_cast<unsigned long long>(s.chunk) < allowed
                          ? static_cast<size_t>(s.chunk)
                          : allowed;
  const ssize_t done = reading ? s.realRead(fd, readInto, pass) : s.realWrite(fd, writeFrom, pass);
  if (done > 0) {
    s.bytesDone += done;
    if (!reading) Tee(writeFrom, static_cast<size_t>(done));
  }
  return done;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return OpenCommon(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return OpenCommon(path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
  return ReadWrite(fd, buffer, nullptr, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  return ReadWrite(fd, nullptr, buffer, count);
}

int close(int fd) {
  Injector& s = Get();
  const bool watched = Watched(fd, "close");
  const bool fail = watched && FailNow();
  if (watched) ++s.callsDone;
  if (fd >= 0 && fd < kMaxFd) s.watched[fd] = false;
  // The descriptor is gone either way, as after a failing close on Linux.
  const int result = s.realClose(fd);
  return fail ? Fail() : result;
}

int flock(int fd, int operation) {
  Injector& s = Get();
  if (Watched(fd, "flock")) {
    if (FailNow()) return Fail();
    ++s.callsDone;
  }
  return s.realFlock(fd, operation);
}

}  // extern "C"
