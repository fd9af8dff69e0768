// console.cpp: the console: pipes without a reader, full and closed standard output.
#include <cerrno>

#include <string>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// Registers runs whose standard output fails: a pipe with no reader, a write on "-" made to fail
// by the fault library (Linux only), a full device and a closed stream. Every row expects status
// 1, and most turn the banner check off.
void AddConsole(const Group& add) {
  // A thousand lines are enough to reach the progress line. Four lines end with no more than the
  // summary.
  const Database thousand = WhiteLines(1000);
  const Database small = WhiteLines(4);
  // The run still finishes new.pgn with the full converted text, even though nothing it writes to
  // the console can be delivered.
  add({.name = "pipe_whose_reader_has_gone",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .stdoutKind = Stdout::kGonePipe,
       .status = 1,
       .banner = false,
       .after = {{"new.pgn", small.output}}});
  // Every write on "-" fails with ENOSPC, yet new.pgn is still expected to hold the complete
  // output.
  add({.name = "console_file_whose_only_hand_over_fails",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = On("-", "write", ENOSPC),
       .status = 1,
       .banner = false,
       .after = {{"new.pgn", small.output}},
       .linuxOnly = kByFaultLibrary});
  // Here the run stops on the missing input, and its stop message meets the same failing write.
  add({.name = "stop_whose_message_cannot_be_handed_over",
       .program = wh,
       .args = {"missing.pgn"},
       .files = {{"new.pgn", kEarlierNew}},
       .fault = On("-", "write", ENOSPC),
       .status = 1,
       .banner = false,
       .linuxOnly = kByFaultLibrary});
  // The first three writes on "-" go through and every later one fails. The run gives up and
  // leaves new.pgn empty.
  add({.name = "line_by_line_console_fails_at_the_progress_line_for_good",
       .program = wh,
       .files = {{"in.pgn", thousand.input}},
       .fault = AfterCalls(On("-", "write"), 3),
       .stdoutKind = Stdout::kNullDevice,
       .status = 1,
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  // Times(..., 1) makes only the fourth write fail. The conversion completes, and the run reports
  // "I/O error 5." with status 1.
  add({.name = "line_by_line_console_fails_once_at_the_summary",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = Times(AfterCalls(On("-", "write"), 3), 1),
       .stdoutKind = Stdout::kNullDevice,
       .status = 1,
       .console = IoReport(wh, "I/O error 5."),
       .after = {{"new.pgn", small.output}},
       .linuxOnly = kByFaultLibrary});
  // The table line is not checked: a failure there stays pending and is
  // met by the next check, the opening of the input.
  add({.name = "evfix_the_unchecked_table_line_fails_once",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = Times(AfterCalls(On("-", "write"), 3), 1),
       .stdoutKind = Stdout::kNullDevice,
       .status = 1,
       .console = CrLf("Input PGN database not found\n"),
       .linuxOnly = kByFaultLibrary});
  // Writes fail once five of them have been made. The table line and the converted count still
  // show, and new.pgn and troubles.txt are written in full.
  add({.name = "evfix_the_problem_summary_fails_for_good",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = AfterCalls(On("-", "write"), 5),
       .stdoutKind = Stdout::kNullDevice,
       .status = 1,
       .console = TableLine(2) + CrLf("Database converted 2 studies.\n"),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "whfix_console_on_a_full_device",
       .program = wh,
       .files = {{"in.pgn", kWhiteIn}},
       .stdoutKind = Stdout::kFullDevice,
       .status = 1,
       .banner = false});
  // Without any standard output a run ends at once, before it opens or
  // creates a file: an earlier troubles.txt stays, and no new.pgn is made.
  add({.name = "whfix_console_closed",
       .program = wh,
       .files = {{"in.pgn", kWhiteIn}},
       .stdoutKind = Stdout::kClosed,
       .status = 1,
       .banner = false});
  // An earlier troubles.txt is present, so the row checks what becomes of it when the console is a
  // full device.
  add({.name = "evfix_console_on_a_full_device",
       .program = ev,
       .files = {{"evfix.txt", kTable},
                 {"in.pgn", kSmallEvent},
                 {"troubles.txt", kEarlierTroubles}},
       .stdoutKind = Stdout::kFullDevice,
       .status = 1,
       .banner = false});
  add({.name = "evfix_console_closed",
       .program = ev,
       .files = {{"evfix.txt", kTable},
                 {"in.pgn", kSmallEvent},
                 {"troubles.txt", kEarlierTroubles}},
       .stdoutKind = Stdout::kClosed,
       .status = 1,
       .banner = false});
  add({.name = "evfix_pipe_whose_reader_has_gone",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .stdoutKind = Stdout::kGonePipe,
       .status = 1,
       .banner = false,
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}}});
}

// Registers these rows under the group name "Console".
const RegisteredGroup kGroup("Console", AddConsole);

}  // namespace

}  // namespace velmora
