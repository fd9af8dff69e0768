// not_regular_files.cpp: named pipes and devices as the input, new.pgn and troubles.txt.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"
#include "test_support/test_files.h"

namespace velmora {

namespace {

// Reads the named pipe `name` for the length of the run and leaves what came
// through it in the file `into`. The pipe is open for reading before the
// program starts, so the program finds a reader there.
Alongside DrainFifo(std::string name, std::string into) {
  return [=](const fs::path& dir) {
    const int fd = ::open((dir / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_LE(0, fd) << name;
    return std::jthread([fd, path = dir / into] {
      std::string bytes;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Until the first writer comes, poll tells of no hang-up; a read of 0
      // bytes after it came is the writer gone.
      while (fd >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd wait = {.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&wait, 1, 100) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n > 0) bytes.append(chunk, static_cast<std::size_t>(n));
      }
      if (fd >= 0) ::close(fd);
      WriteBytes(path.string(), bytes);
    });
  };
}

void AddNotRegularFiles(const Group& add) {
  const auto fifo = [](std::vector<std::string> names, ::mode_t mode = 0644) {
    return [names, mode](const fs::path& d) {
      for (const std::string& name : names)
        ASSERT_EQ(0, ::mkfifo((d / name).c_str(), mode)) << name;
    };
  };
  // A named pipe to be written: refused at once without a reader, or when
  // it has no write bit; written like a pipe when a reader waits on it.
  const std::string cannotCreate = "Cannot create new.pgn.\n";
  add({.name = "new_pgn_a_named_pipe_without_a_reader",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .arrange = fifo({"new.pgn"}),
       .status = 1,
       .console = CrLf(cannotCreate),
       .linuxOnly = kByFifo});
  add({.name = "new_pgn_a_named_pipe_without_a_write_bit",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .arrange = fifo({"new.pgn"}, 0444),
       .alongside = DrainFifo("new.pgn", "drained"),
       .status = 1,
       .console = CrLf(cannotCreate),
       .after = {{"drained", ""}},
       .linuxOnly = kByFifo});
  add({.name = "new_pgn_a_named_pipe_with_a_reader",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .arrange = fifo({"new.pgn"}),
       .alongside = DrainFifo("new.pgn", "drained"),
       .console = ConvertedLine(1),
       .after = {{"drained", kSmallWhiteOut}},
       .linuxOnly = kByFifo});
  add({.name = "troubles_txt_a_named_pipe_without_a_reader",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .arrange = fifo({"troubles.txt"}),
       .status = 1,
       .console = TableLine(2) + CrLf("Cannot create troubles.txt.\n"),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFifo});
  add({.name = "troubles_txt_a_named_pipe_with_a_reader",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .arrange = fifo({"troubles.txt"}),
       .alongside = DrainFifo("troubles.txt", "drained"),
       .console = TableLine(2) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"drained", kSmallEventProblems}},
       .linuxOnly = kByFifo});
  add({.name = "named_pipe_fed_in_pieces_cr_and_lf_apart",
       .program = wh,
       .arrange = fifo({"in.pgn"}),
       .alongside =
           FeedFifo("in.pgn", {"[White \"Alpha, B. Gam", "maCD\"]\r", "\n[Black \"x\"]\r\n",
                               "[White \"Alpha, B.\"]\r", "\n1.e4 *\r\n\x1a", "after\r\n"}),
       .console = ConvertedLine(2),
       .after = {{"new.pgn",
                  "[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"x\"]\r\n[White \"Alpha, B.\"]\r\n"
                  "1.e4 *\r\nafter\r\n"}},
       .linuxOnly = kByFifo});
  // Both pipes are fed at once; evfix reads evfix.txt to its end first.
  const Alongside table =
      FeedFifo("evfix.txt", {"/* sources\r\nXY Exa", "mple Chess Review\r", "\n"});
  const Alongside input = FeedFifo("in.pgn", {"[Event \"XY\"]\r", "\n[Event \"QQ\"]\r\n"});
  add({.name = "evfix_txt_and_the_input_both_named_pipes",
       .program = ev,
       .arrange = fifo({"evfix.txt", "in.pgn"}),
       .alongside =
           [table, input](const fs::path& d) {
             return std::jthread([first = table(d), second = input(d)]() mutable {
               first.join();
               second.join();
             });
           },
       .console = TableLine(1) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFifo});
  // The file standard output goes to is never created over, a named pipe
  // as well as a regular file; a device may be both.
  add({.name = "console_and_new_pgn_one_named_pipe",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .arrange = fifo({"new.pgn"}),
       .stdoutFile = "new.pgn",
       .alongside = DrainFifo("new.pgn", "drained"),
       .status = 1,
       .banner = false,
       .after = {{"drained", Banner(wh) + CrLf(cannotCreate)}},
       .linuxOnly = kByFifo});
  add({.name = "console_and_troubles_txt_one_named_pipe",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .arrange = fifo({"troubles.txt"}),
       .stdoutFile = "troubles.txt",
       .alongside = DrainFifo("troubles.txt", "drained"),
       .status = 1,
       .banner = false,
       .after = {{"new.pgn", ""},
                 {"drained", Banner(ev) + TableLine(2) + CrLf("Cannot create troubles.txt.\n")}},
       .linuxOnly = kByFifo});
  add({.name = "new_pgn_and_troubles_txt_one_named_pipe",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .arrange =
           [](const fs::path& d) {
             ASSERT_EQ(0, ::mkfifo((d / "pipe").c_str(), 0644));
             fs::create_symlink("pipe", d / "new.pgn");
             fs::create_symlink("pipe", d / "troubles.txt");
           },
       .alongside = DrainFifo("pipe", "drained"),
       .status = 1,
       .console = TableLine(2) + CrLf("Cannot create troubles.txt.\n"),
       .after = {{"drained", ""}},
       .linuxOnly = kByFifo});
  add({.name = "console_and_new_pgn_dev_null",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .arrange = Symlink("/dev/null", "new.pgn"),
       .stdoutKind = Stdout::kNullDevice,
       .banner = false});
  add({.name = "new_pgn_and_troubles_txt_dev_null",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .arrange =
           [](const fs::path& d) {
             fs::create_symlink("/dev/null", d / "new.pgn");
             fs::create_symlink("/dev/null", d / "troubles.txt");
           },
       .console = TableLine(2) + EvfixSummary(2, 1, 0)});
  // A lock on a device is machine-wide: another process's lock on /dev/null
  // does not refuse it.
  add({.name = "new_pgn_dev_null_locked_by_another_process",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .arrange = Symlink("/dev/null", "new.pgn"),
       .holds = {{"new.pgn", LOCK_EX}},
       .console = ConvertedLine(1),
       .linuxOnly = kByFlock});
  // A device this run reads is not created over.
  add({.name = "dev_null_as_the_input_and_new_pgn",
       .program = wh,
       .arrange =
           [](const fs::path& d) {
             fs::create_symlink("/dev/null", d / "in.pgn");
             fs::create_symlink("/dev/null", d / "new.pgn");
           },
       .status = 1,
       .console = CrLf(cannotCreate),
       .linuxOnly = kByDeviceDatabase});
  add({.name = "dev_null_as_the_input_an_empty_database",
       .program = wh,
       .files = {{"new.pgn", kEarlierNew}},
       .arrange = Symlink("/dev/null", "in.pgn"),
       .console = ConvertedLine(0),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByDeviceDatabase});
  add({.name = "dev_null_as_evfix_txt_and_as_the_input",
       .program = ev,
       .files = {{"troubles.txt", kEarlierTroubles}},
       .arrange =
           [](const fs::path& d) {
             fs::create_symlink("/dev/null", d / "in.pgn");
             fs::create_symlink("/dev/null", d / "evfix.txt");
           },
       .console = TableLine(0) + EvfixSummary(0, 0, 0),
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}},
       .linuxOnly = kByDeviceDatabase});
}

const RegisteredGroup kGroup("NotRegularFiles", AddNotRegularFiles);

}  // namespace

}  // namespace velmora
