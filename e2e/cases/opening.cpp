// opening.cpp: opening the input and creating new.pgn and troubles.txt: locks
// held by other processes, links, read-only files and devices, limits, the
// creation mask.
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"
#include "test_support/test_files.h"

namespace velmora {

namespace {

// Builds the Opening group's rows: each names the files placed before the run, any lock another
// process holds, faults, limits or mask, and the status, console and files expected afterwards.
void AddOpening(const Group& add) {
  // The console of an evfix run stopped at troubles.txt: the two entries of kTable are already
  // read, so TableLine(2) comes before the message.
  const Text stopTroubles = TableLine(2) + CrLf("Cannot create troubles.txt.\n");
  // Every flock call, on any file, fails with ENOLCK; rows using it check that a run without locks
  // still converts, and still refuses when its output is its input.
  const Fault locksRefused = On("*", "flock", ENOLCK);
  // Files that another process holds with a lock: a writer's lock keeps the
  // run from reading the file, a reader's from replacing it; reading beside
  // another reader is allowed. Earlier new.pgn and troubles.txt files stay
  // as they were unless the run gets to replace them.
  const std::map<Program, std::map<std::string, std::string>> heldFiles = {
      {wh, {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}}},
      {ev,
       {{"evfix.txt", kTable},
        {"in.pgn", kSmallEvent},
        {"new.pgn", kEarlierNew},
        {"troubles.txt", kEarlierTroubles}}},
  };
  // The console of a full evfix run over kSmallEvent: the two table entries, then the summary for
  // its two Event lines, one with the unknown source QQ.
  const Text converted = TableLine(2) + EvfixSummary(2, 1, 0);
  // After a full run XY is replaced and QQ is left as it was and reported as unknown.
  const std::map<std::string, FileState> evfixAfter = {{"new.pgn", kSmallEventOut},
                                                       {"troubles.txt", kSmallEventProblems}};
  // One row per lock case: which file another process holds, with LOCK_EX or LOCK_SH, and what the
  // run should do about it.
  const struct {
    std::string_view name;
    Program program;
    std::string held;
    int lock;
    int status;
    Text console;
    std::map<std::string, FileState> after;
  } holds[] = {
      {"input_held_by_a_writer_elsewhere",
       wh,
       "in.pgn",
       LOCK_EX,
       1,
       CrLf("Input PGN database not found\n"),
       {}},
      {"input_shared_with_another_reader",
       wh,
       "in.pgn",
       LOCK_SH,
       0,
       ConvertedLine(1),
       {{"new.pgn", kSmallWhiteOut}}},
      {"new_pgn_held_by_a_writer_elsewhere",
       wh,
       "new.pgn",
       LOCK_EX,
       1,
       CrLf("Cannot create new.pgn.\n"),
       {}},
      {"new_pgn_held_by_a_reader_elsewhere",
       wh,
       "new.pgn",
       LOCK_SH,
       1,
       CrLf("Cannot create new.pgn.\n"),
       {}},
      {"evfix_txt_held_by_a_writer_elsewhere",
       ev,
       "evfix.txt",
       LOCK_EX,
       1,
       CrLf("Error reading evfix.txt. Does it exist?\n"),
       {}},
      {"evfix_txt_shared_with_another_reader", ev, "evfix.txt", LOCK_SH, 0, converted, evfixAfter},
      {"evfix_input_held_by_a_writer_elsewhere",
       ev,
       "in.pgn",
       LOCK_EX,
       1,
       TableLine(2) + CrLf("Input PGN database not found\n"),
       {}},
      {"troubles_txt_held_by_a_writer_elsewhere",
       ev,
       "troubles.txt",
       LOCK_EX,
       1,
       stopTroubles,
       {{"new.pgn", ""}}},
      {"troubles_txt_held_by_a_reader_elsewhere",
       ev,
       "troubles.txt",
       LOCK_SH,
       1,
       stopTroubles,
       {{"new.pgn", ""}}},
  };
  // Each row gets the whole file set of its program from heldFiles; `at` finds both wh and ev
  // there.
  for (const auto& h : holds) {
    add({.name = h.name,
         .program = h.program,
         .files = heldFiles.at(h.program),
         .holds = {{h.held, h.lock}},
         .status = h.status,
         .console = h.console,
         .after = h.after,
         .linuxOnly = kByFlock});
  }
  // Only the first open, whatever the file, fails with EINTR; the expected full conversion needs
  // that open to be tried again.
  add({.name = "open_interrupted_once_on_every_file",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .fault = Times(On("*", "open", EINTR), 1),
       .console = ConvertedLine(1),
       .after = {{"new.pgn", kSmallWhiteOut}},
       .linuxOnly = kByFaultLibrary});
  // Only the first flock fails with EINTR; the run must retry it and convert as usual.
  add({.name = "lock_interrupted_once",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .fault = Times(On("*", "flock", EINTR), 1),
       .console = ConvertedLine(1),
       .after = {{"new.pgn", kSmallWhiteOut}},
       .linuxOnly = kByFaultLibrary});
  // Without locks the run carries on and still replaces the earlier new.pgn.
  add({.name = "no_locks_on_the_file_system",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .fault = locksRefused,
       .console = ConvertedLine(1),
       .after = {{"new.pgn", kSmallWhiteOut}},
       .linuxOnly = kByFaultLibrary});
  // EOPNOTSUPP from flock must be taken like ENOLCK: no locks, and the run goes on.
  add({.name = "locks_not_supported_by_the_file_system",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .fault = On("*", "flock", EOPNOTSUPP),
       .console = ConvertedLine(1),
       .after = {{"new.pgn", kSmallWhiteOut}},
       .linuxOnly = kByFaultLibrary});
  // The input is named new.pgn itself; with no locks to tell, the run must still see it would
  // create over its own input.
  add({.name = "no_locks_and_the_input_is_new_pgn",
       .program = wh,
       .args = {"new.pgn"},
       .files = {{"new.pgn", kSmallWhite}},
       .fault = locksRefused,
       .status = 1,
       .console = CrLf("Cannot create new.pgn.\n"),
       .linuxOnly = kByFaultLibrary});
  // Two names of one file: new.pgn still holds kSmallWhite afterwards, so the input was never
  // truncated.
  add({.name = "no_locks_and_new_pgn_is_a_hard_link_to_the_input",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .arrange = HardLink("in.pgn", "new.pgn"),
       .fault = locksRefused,
       .status = 1,
       .console = CrLf("Cannot create new.pgn.\n"),
       .after = {{"new.pgn", kSmallWhite}},
       .linuxOnly = kByFaultLibrary});
  // Only the open of in.pgn fails with EMFILE, and that is reported like a missing input.
  add({.name = "too_many_open_files_for_the_input",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .fault = On("in.pgn", "open", EMFILE),
       .status = 1,
       .console = CrLf("Input PGN database not found\n"),
       .linuxOnly = kByFaultLibrary});
  // A limit of four descriptors leaves room for the three standard streams and the input, so the
  // next open, new.pgn's, is the one that fails.
  add({.name = "descriptor_limit_reached_at_new_pgn",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}, {"new.pgn", kEarlierNew}},
       .limits = {.openFiles = 4},
       .status = 1,
       .console = CrLf("Cannot create new.pgn.\n"),
       .linuxOnly = kByRlimit});
  // The file standard output goes to is not created over: new.pgn ends with the banner and the
  // message the run wrote into it.
  add({.name = "console_redirected_into_new_pgn",
       .program = wh,
       .files = {{"in.pgn", kSmallWhite}},
       .stdoutFile = "new.pgn",
       .status = 1,
       .console = CrLf("Cannot create new.pgn.\n"),
       .after = {{"new.pgn", Banner(wh) + CrLf("Cannot create new.pgn.\n")}}});
  // troubles.txt holds what went to standard output, in the Linux text of stopTroubles, and
  // new.pgn is left empty.
  add({.name = "evfix_console_redirected_into_troubles_txt",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .stdoutFile = "troubles.txt",
       .status = 1,
       .console = stopTroubles,
       .after = {{"new.pgn", ""}, {"troubles.txt", Banner(ev) + stopTroubles.onLinux}}});
  // The input reached through a symlink is troubles.txt itself; it is refused, and in.pgn keeps
  // its content.
  add({.name = "the_input_is_a_symlink_to_troubles_txt",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"troubles.txt", kSmallEvent}},
       .arrange = Symlink("troubles.txt", "in.pgn"),
       .status = 1,
       .console = stopTroubles,
       .after = {{"in.pgn", kSmallEvent}, {"new.pgn", ""}}});
  // The input is troubles.txt by name and locks are refused; the clash must still be found.
  add({.name = "no_locks_and_the_input_is_troubles_txt",
       .program = ev,
       .args = {"troubles.txt"},
       .files = {{"evfix.txt", kTable}, {"troubles.txt", kSmallEvent}},
       .fault = locksRefused,
       .status = 1,
       .console = stopTroubles,
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  // Both names are one file: by the time troubles.txt is refused, new.pgn is already empty, so
  // both read empty afterwards.
  add({.name = "troubles_txt_is_a_symlink_to_new_pgn",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}},
       .arrange = Symlink("new.pgn", "troubles.txt"),
       .status = 1,
       .console = stopTroubles,
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}}});
  // The same link without locks: the clash must be found without them.
  add({.name = "no_locks_and_troubles_txt_is_a_symlink_to_new_pgn",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}},
       .arrange = Symlink("new.pgn", "troubles.txt"),
       .fault = locksRefused,
       .status = 1,
       .console = stopTroubles,
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}},
       .linuxOnly = kByFaultLibrary});
  // One descriptor more than for whfix, so with new.pgn open the limit is reached at troubles.txt,
  // after the table is read.
  add({.name = "descriptor_limit_reached_at_troubles_txt",
       .program = ev,
       .files = {{"evfix.txt", kTable},
                 {"in.pgn", kSmallEvent},
                 {"troubles.txt", kEarlierTroubles}},
       .limits = {.openFiles = 5},
       .status = 1,
       .console = stopTroubles,
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByRlimit});
  // Only the open of troubles.txt is refused; the run stops there with new.pgn left empty.
  add({.name = "troubles_txt_access_denied_at_open",
       .program = ev,
       .files = {{"evfix.txt", kTable},
                 {"in.pgn", kSmallEvent},
                 {"troubles.txt", kEarlierTroubles}},
       .fault = On("troubles.txt", "open", EACCES),
       .status = 1,
       .console = stopTroubles,
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});

  // Files a run makes are its own, whatever mode the file-creation mask
  // gives them; one that was there read-only before the run is refused.
  add({.name = "whfix_writes_new_pgn_under_a_mask_without_write_bits",
       .program = wh,
       .files = {{"in.pgn", kWhiteIn}},
       .umask = 0222,
       .console = ConvertedLine(1),
       .after = {{"new.pgn", kWhiteOut}},
       .linuxOnly = kByUmask});
  // A mask of 0222 takes every write bit from both files the run makes, and both must still be
  // written in full.
  add({.name = "evfix_writes_both_files_under_a_mask_without_write_bits",
       .program = ev,
       .files = {{"in.pgn", kSmallEvent}, {"evfix.txt", kTable}},
       .umask = 0222,
       .console = TableLine(2) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByUmask});
}

// The group's name is the test suite of its rows.
const RegisteredGroup kGroup("Opening", AddOpening);

}  // namespace

// A device that existed before the run and has no write bit is read-only, as
// a regular file is, also for root. Making the device needs that right.
TEST(CaseTable, ReadOnlyDeviceAsNewPgnIsRefused) {
  // A device node is first made in a scratch directory; without the right to do that the test is
  // skipped, not failed inside the arrange step.
  const TempDir probe;
  if (::mknod((probe.path() / "null").c_str(), S_IFCHR | 0444, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no right to make a device node here";
  }
  // A case built here on its own rather than added to the group, so it runs only when the probe
  // succeeds.
  const Case c = {.group = "Opening",
                  .name = "read_only_device_as_new_pgn",
                  .program = wh,
                  .files = {{"in.pgn", kWhiteIn}},
                  .arrange =
                      [](const fs::path& dir) {
                        // The node exists with mode 0444 before the run, so it counts as read-only
                        // and the run must refuse it.
                        ASSERT_EQ(
                            0, ::mknod((dir / "new.pgn").c_str(), S_IFCHR | 0444, ::makedev(1, 3)));
                      },
                  .status = 1,
                  .console = CrLf("Cannot create new.pgn.\n"),
                  .linuxOnly = kByDevice};
  // Run on the Linux platform only, since mknod and makedev are Linux calls.
  RunCase(c, {.name = "Linux"});
}

}  // namespace velmora
