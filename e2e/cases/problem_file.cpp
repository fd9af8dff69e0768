// problem_file.cpp: evfix's conversion file and troubles.txt when reading or writing fails.
#include <cerrno>

#include <string>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// Registers evfix cases in which reading evfix.txt or in.pgn, or writing or closing new.pgn or
// troubles.txt, goes wrong, by an injected fault, a link to /dev/full or a file size limit, each
// paired with the console and files expected afterwards.
void AddProblemFile(const Group& add) {
  // Three CR LF entries, so a load that finishes reports TableLine(3), as the close case below
  // shows.
  const std::string table = "XY Example Chess Review\r\nAB Alpha Bulletin\r\nQR Quiet Review\r\n";
  // After a good first entry, the second line has begun with "ABCDE" but has no name yet; the
  // fault below cuts the read at exactly badCut.size().
  const std::string badCut = "XY Example Chess Review\r\nABCDE";
  // Files left by an earlier run, present before evfix starts; the cases built from it add
  // evfix.txt through `with`.
  const std::map<std::string, std::string> earlier = {
      {"in.pgn", kSmallEvent}, {"new.pgn", kEarlierNew}, {"troubles.txt", kEarlierTroubles}};
  // Takes the map by value, so each call returns a changed copy and `earlier` stays the same for
  // every later case.
  auto with = [](std::map<std::string, std::string> files, const std::string& name,
                 const std::string& bytes) {
    files[name] = bytes;
    return files;
  };
  // Its problem text is far longer than the 5000-byte cuts below, so those faults land partway
  // through troubles.txt.
  const ProblemDatabase problems = LongUnknownEvents(200);  // 406400 bytes of problem lines
  // Expected whole in new.pgn only where troubles.txt fails after conversion has finished, as in
  // the kBlock case.
  const std::string problemNewPgn = problems.input;         // unknown sources stay as they are
  // With an empty evfix.txt the table line reports zero entries; the runs stopped by troubles.txt
  // begin their console with it.
  const std::string stopped = TableLine(0);
  // The first read fails, so no entry is loaded and no table line comes before the error.
  add({.name = "first_read_of_evfix_txt_fails",
       .program = ev,
       .files = with(earlier, "evfix.txt", table),
       .fault = On("evfix.txt", "read"),
       .status = 1,
       .console = CrLf("Error reading conversion file\n"),
       .linuxOnly = kByFaultLibrary});
  // One byte per read must give the same table, counts and files as an unhindered run, so no line
  // may be assumed to arrive in one read.
  add({.name = "every_read_of_evfix_txt_gives_one_byte",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = Chunks("evfix.txt", "read", 1),
       .console = TableLine(2) + EvfixSummary(2, 1, 0),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFaultLibrary});
  // 30 bytes go past the 25-byte first entry "XY Example Chess Review\r\n" into the second, yet no
  // table line is printed: the load fails as a whole.
  add({.name = "read_of_evfix_txt_fails_inside_an_entry",
       .program = ev,
       .files = with(earlier, "evfix.txt", table),
       .fault = AfterBytes(On("evfix.txt", "read"), 30),
       .status = 1,
       .console = CrLf("Error reading conversion file\n"),
       .linuxOnly = kByFaultLibrary});
  // A line cut short by the failed read is no line of the file: the read
  // error stops the load, not the bad line the cut would make of it.
  add({.name = "read_of_evfix_txt_fails_after_a_bad_lines_start",
       .program = ev,
       .files = with(earlier, "evfix.txt", badCut + " Name\r\n"),
       .fault = AfterBytes(On("evfix.txt", "read"), static_cast<long long>(badCut.size())),
       .status = 1,
       .console = CrLf("Error reading conversion file\n"),
       .linuxOnly = kByFaultLibrary});
  // The close failure does not stop the load: all three entries are reported, and the pending
  // error shows only when the input is opened, though in.pgn exists.
  add({.name = "evfix_txt_fails_to_close_the_pending_error_stops_at_the_input",
       .program = ev,
       .files = with(earlier, "evfix.txt", table),
       .fault = On("evfix.txt", "close"),
       .status = 1,
       .console = TableLine(3) + CrLf("Input PGN database not found\n"),
       .linuxOnly = kByFaultLibrary});
  // With its one event known there is no problem line to write, so the full device goes unnoticed
  // and the run ends without an error line.
  add({.name = "troubles_txt_is_a_full_device_no_problem_line",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", "[Event \"XY\"]\r\n"}},
       .arrange = Symlink("/dev/full", "troubles.txt"),
       .console = TableLine(2) + EvfixSummary(1, 0, 0),
       .after = {{"new.pgn", "[Event \"Example Chess Review\"]\r\n"}}});
  // The system reports a full disk in its own code.
  add({.name = "troubles_txt_is_a_full_device_the_first_problem_line_fails",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .arrange = Symlink("/dev/full", "troubles.txt"),
       .status = 1,
       .console = TableLine(2) + IoReport(ev, ErrorCode(28, 112)),
       .after = {{"new.pgn", ""}}});
  // The first write of troubles.txt fails, leaving both new.pgn and troubles.txt empty.
  add({.name = "first_hand_over_of_troubles_txt_fails_in_the_loop",
       .program = ev,
       .files = {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       .fault = On("troubles.txt", "write", ENOSPC),
       .status = 1,
       .console = stopped + IoReport(ev, "I/O error 28."),
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}},
       .linuxOnly = kByFaultLibrary});
  // 5000 bytes of problem lines reach troubles.txt before the disk fills, while new.pgn is still
  // empty.
  add({.name = "disk_fills_inside_the_first_hand_over_of_troubles_txt",
       .program = ev,
       .files = {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       .fault = AfterBytes(On("troubles.txt", "write", ENOSPC), 5000),
       .status = 1,
       .console = stopped + IoReport(ev, "I/O error 28."),
       .after = {{"new.pgn", ""}, {"troubles.txt", problems.problems.substr(0, 5000)}},
       .linuxOnly = kByFaultLibrary});
  // Only the first kBlock bytes of troubles.txt get out, yet new.pgn is complete: the failure
  // shows at the last hand-over, when the file is closed.
  add({.name = "only_the_last_hand_over_of_troubles_txt_at_close_fails",
       .program = ev,
       .files = {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       .fault = AfterBytes(On("troubles.txt", "write", ENOSPC), static_cast<long long>(kBlock)),
       .status = 1,
       .console = stopped + IoReport(ev, "I/O error 28."),
       .after = {{"new.pgn", problemNewPgn}, {"troubles.txt", problems.problems.substr(0, kBlock)}},
       .linuxOnly = kByFaultLibrary});
  // The same 5000-byte cut as the disk-full case, reported with a different error number.
  add({.name = "troubles_txt_reaches_the_file_size_limit",
       .program = ev,
       .files = {{"evfix.txt", ""}, {"in.pgn", problems.input}},
       .limits = {.fileSize = 5000},
       .status = 1,
       .console = stopped + IoReport(ev, "I/O error 27."),
       .after = {{"new.pgn", ""}, {"troubles.txt", problems.problems.substr(0, 5000)}},
       .linuxOnly = kByRlimit});
  // Both files are written whole; only the close fails, and the run still ends with status 1.
  add({.name = "troubles_txt_fails_to_close",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = On("troubles.txt", "close"),
       .status = 1,
       .console = TableLine(2) + IoReport(ev, "I/O error 5."),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", kSmallEventProblems}},
       .linuxOnly = kByFaultLibrary});
  // The earlier troubles.txt ends up empty though the input read fails after 20 bytes, so both
  // outputs are created before the input is read through.
  add({.name = "evfix_read_of_the_input_fails",
       .program = ev,
       .files = {{"evfix.txt", kTable},
                 {"in.pgn", kSmallEvent},
                 {"troubles.txt", kEarlierTroubles}},
       .fault = AfterBytes(On("in.pgn", "read"), 20),
       .status = 1,
       .console = TableLine(2) + CrLf("Cannot read input database\n"),
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}},
       .linuxOnly = kByFaultLibrary});
  // troubles.txt ends up empty here, whereas in the troubles.txt close case it holds
  // kSmallEventProblems.
  add({.name = "evfix_new_pgn_fails_to_close",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = On("new.pgn", "close"),
       .status = 1,
       .console = TableLine(2) + IoReport(ev, "I/O error 5."),
       .after = {{"new.pgn", kSmallEventOut}, {"troubles.txt", ""}},
       .linuxOnly = kByFaultLibrary});
  // The small input fits a single hand-over of new.pgn, so its failure leaves both files empty.
  add({.name = "evfix_the_only_hand_over_of_new_pgn_fails",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"in.pgn", kSmallEvent}},
       .fault = On("new.pgn", "write", ENOSPC),
       .status = 1,
       .console = TableLine(2) + IoReport(ev, "I/O error 28."),
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}},
       .linuxOnly = kByFaultLibrary});
}

const RegisteredGroup kGroup("ProblemFile", AddProblemFile);

}  // namespace

}  // namespace velmora
