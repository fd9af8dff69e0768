// write_behind.h: the run's system writes carried out on a thread of their
// own, one after the other in the order they were handed over, while the
// main thread goes on with its work. The writers hand over buffers they do
// not touch again until the write is done; the run learns of a failed write
// at its next check.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/base/file_handle.h"

namespace velmora {

class WriteBehind {
 public:
  // Writes are numbered from 1 in the order they are handed over.
  using Ticket = std::uint64_t;

  // Starts the thread.
  WriteBehind();
  // Carries out what is queued, then ends the thread.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Queues the write of `size` bytes at `bytes` to `file`; the bytes must
  // stay as they are until Done gives true for the ticket. Waits while the
  // queue is full.
  Ticket Hand(FileHandle file, const char* bytes, std::size_t size);
  // The ticket of the last write handed over (0 before the first).
  [[nodiscard]] Ticket Issued() const { return issued; }
  // Whether the write has been carried out, or passed over after a failure.
  [[nodiscard]] bool Done(Ticket ticket) const {
    return done.load(std::memory_order_acquire) >= ticket;
  }
  // Waits until Done(ticket).
  void WaitFor(Ticket ticket);
  // Waits until every write handed over is done.
  void Drain() { WaitFor(issued); }

  // Whether a write has failed. From the first failure on, the writes after
  // it are passed over: none reaches the system.
  [[nodiscard]] bool Failed() const { return failedTicket.load(std::memory_order_acquire) != 0; }
  // The failed write and its system error code; valid once Failed.
  [[nodiscard]] Ticket FailedTicket() const { return failedTicket.load(std::memory_order_acquire); }
  [[nodiscard]] int FailedCode() const { return failedCode; }

 private:
  struct Job {
    FileHandle file;
    const char* bytes;
    std::size_t size;
  };
  // More than the writers ever have in flight (each a few buffers), so that
  // Hand does not wait in practice.
  static constexpr std::size_t kQueueSize = 64;

  void Work();

  std::mutex lock;
  std::condition_variable workArrived;  // the thread waits for jobs or the end
  std::condition_variable jobDone;      // the main thread waits for the thread
  Job queue[kQueueSize] = {};
  Ticket issued = 0;                    // written by the main thread only
  Ticket queued = 0;                    // under `lock`: the last ticket in the queue
  std::atomic<Ticket> done{0};          // every write up to this one is done
  std::atomic<Ticket> failedTicket{0};  // the first write that failed, 0 for none
  int failedCode = 0;                   // written before failedTicket
  bool ending = false;                  // under `lock`
  bool idle = false;                    // under `lock`: the thread waits for work
  bool started = false;                 // under `lock`: the thread runs
  std::thread thread;
};

}  // namespace velmora
