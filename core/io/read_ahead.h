// read_ahead.h: the reads of one file made on a thread of its own, into a
// small set of buffers, while the main thread works on the bytes read before.
// The reads are the ones a reader would make itself: the same size, in the
// same order, up to the end or the first failure.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "core/base/file_handle.h"

namespace velmora {

class ReadAhead {
 public:
  // What one read gave: `size` bytes at `bytes`; at the end none, and when
  // the read failed, the system's error code.
  struct Read {
    char* bytes = nullptr;
    std::size_t size = 0;
    int code = 0;
  };

  // Starts reading `file` in reads of `readSize` bytes into buffers of
  // `capacity` bytes (at least readSize; the rest is the caller's room).
  ReadAhead(FileHandle file, std::size_t readSize, std::size_t capacity);
  // Stops reading (a read under way is completed) and ends the thread.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next read, waiting for it; its buffer is the caller's until Give.
  // After the read that ended the file, every call gives that end again.
  [[nodiscard]] Read Take();
  // Gives back the buffer of a read taken, to be read into again.
  void Give(const char* bytes);

 private:
  // Reads in flight and waiting: the buffer the caller works on, one it may
  // hold to look past its end, and two read ahead.
  static constexpr std::size_t kBuffers = 4;

  void Work();

  FileHandle file;
  std::size_t readSize;
  std::unique_ptr<char[]> storage[kBuffers];
  std::mutex lock;
  std::condition_variable changed;
  // Under `lock`. Filled reads wait in file order in `filled` (a ring of
  // `filledCount` from `filledFirst`); free buffers are marked in `isFree`.
  Read filled[kBuffers];
  std::size_t filledFirst = 0;
  std::size_t filledCount = 0;
  bool isFree[kBuffers] = {};
  std::size_t freeCount = 0;
  bool ended = false;     // the thread has met the end or a failure
  Read last;              // that end, given again to every later Take
  bool stopping = false;  // the caller wants no more reads
  bool started = false;   // the thread runs
  std::thread thread;
};

}  // namespace velmora
