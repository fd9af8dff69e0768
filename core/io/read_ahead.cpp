// read_ahead.cpp: one thread that reads a file ahead into a ring of buffers.
#include "core/io/read_ahead.h"

#include "core/platform/platform.h"

namespace velmora {

ReadAhead::ReadAhead(FileHandle file, std::size_t readSize, std::size_t capacity)
    : file(file), readSize(readSize) {
  for (std::size_t i = 0; i < kBuffers; ++i) {
    storage[i] = std::make_unique_for_overwrite<char[]>(capacity);
    isFree[i] = true;
  }
  freeCount = kBuffers;
  thread = std::thread([this] { Work(); });
  // Not before the thread runs: a process that ends while one of its threads
  // is still being started may be torn down by the system (Wine kills it).
  std::unique_lock<std::mutex> guard(lock);
  changed.wait(guard, [&] { return started; });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
  }
  changed.notify_all();
  thread.join();
}

ReadAhead::Read ReadAhead::Take() {
  std::unique_lock<std::mutex> guard(lock);
  if (filledCount == 0 && !ended) changed.notify_all();  // a read is wanted now
  changed.wait(guard, [&] { return filledCount > 0 || ended; });
  if (filledCount == 0) return last;
  const Read read = filled[filledFirst];
  filledFirst = (filledFirst + 1) % kBuffers;
  --filledCount;
  return read;
}

void ReadAhead::Give(const char* bytes) {
  if (bytes == nullptr) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (std::size_t i = 0; i < kBuffers; ++i) {
      if (storage[i].get() == bytes && !isFree[i]) {
        isFree[i] = true;
        ++freeCount;
      }
    }
    // The thread is woken for two reads at a time, each wake being a switch
    // of threads, or at once when nothing read is left (Take).
    wake = freeCount >= 2;
  }
  if (wake) changed.notify_all();
}

void ReadAhead::Work() {
  {
    std::lock_guard<std::mutex> guard(lock);
    started = true;
  }
  changed.notify_all();
  for (;;) {
    std::size_t slot = 0;
    {
      std::unique_lock<std::mutex> guard(lock);
      const auto freeSlot = [&] {
        for (std::size_t i = 0; i < kBuffers; ++i) {
          if (isFree[i]) {
            slot = i;
            return true;
          }
        }
        return false;
      };
      // Awake, the thread reads into every free buffer; waiting, it is woken
      // for two at a time (Give), or at once when nothing read is left (Take).
      if (!stopping && !freeSlot()) {
        changed.wait(guard, [&] {
          return stopping || ((freeCount >= 2 || filledCount == 0) && freeSlot());
        });
      }
      if (stopping) return;
      isFree[slot] = false;
      --freeCount;
    }
    Read read{storage[slot].get(), 0, 0};
    read.code = platform::ReadSome(file, read.bytes, readSize, read.size);
    const bool end = read.code != 0 || read.size == 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (end) {
        // The end's buffer holds nothing: it goes back at once.
        isFree[slot] = true;
        ++freeCount;
        last = Read{nullptr, 0, read.code};
        ended = true;
      } else {
        filled[(filledFirst + filledCount) % kBuffers] = read;
        ++filledCount;
      }
    }
    changed.notify_all();
    if (end) return;
  }
}

}  // namespace velmora
