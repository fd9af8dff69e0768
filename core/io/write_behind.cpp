// write_behind.cpp: one thread that carries out queued writes in order.
#include "core/io/write_behind.h"

#include <string_view>

#include "core/platform/platform.h"

namespace velmora {

WriteBehind::WriteBehind() : thread([this] { Work(); }) {
  // Not before the thread runs: a process that ends while one of its threads
  // is still being started may be torn down by the system (Wine kills it).
  std::unique_lock<std::mutex> guard(lock);
  jobDone.wait(guard, [&] { return started; });
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> guard(lock);
    ending = true;
  }
  workArrived.notify_one();
  thread.join();
}

WriteBehind::Ticket WriteBehind::Hand(FileHandle file, const char* bytes, std::size_t size) {
  // A slot is free once the write kQueueSize before it is done.
  if (issued >= kQueueSize) WaitFor(issued + 1 - kQueueSize);
  const Ticket ticket = ++issued;
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    queue[ticket % kQueueSize] = Job{file, bytes, size};
    queued = ticket;
    // A thread that waits for work is woken for two writes at a time: each
    // wake costs a switch of threads. A lone write waits for the next one,
    // or for the main thread to wait for it.
    wake = idle && queued - done.load(std::memory_order_relaxed) >= 2;
  }
  if (wake) workArrived.notify_one();
  return ticket;
}

void WriteBehind::WaitFor(Ticket ticket) {
  if (Done(ticket)) return;
  std::unique_lock<std::mutex> guard(lock);
  workArrived.notify_one();
  jobDone.wait(guard, [&] { return Done(ticket); });
}

void WriteBehind::Work() {
  {
    std::lock_guard<std::mutex> guard(lock);
    started = true;
  }
  jobDone.notify_all();
  Ticket next = 1;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> guard(lock);
      idle = true;
      workArrived.wait(guard, [&] { return queued >= next || ending; });
      idle = false;
      if (queued < next) return;  // ending, and nothing left
      job = queue[next % kQueueSize];
    }
    // After a failure nothing more reaches the system: the run stops at the
    // failed write as if it had been made at once.
    if (failedTicket.load(std::memory_order_relaxed) == 0) {
      const int code = platform::WriteAll(job.file, std::string_view(job.bytes, job.size));
      if (code != 0) {
        failedCode = code;
        failedTicket.store(next, std::memory_order_release);
      }
    }
    {
      std::lock_guard<std::mutex> guard(lock);
      done.store(next, std::memory_order_release);
    }
    jobDone.notify_all();
    ++next;
  }
}

}  // namespace velmora
