// writing.cpp: writing new.pgn: full disks and size limits at each hand-over.
#include <cerrno>

#include <string>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

void AddWriting(const Group& add) {
  const Database small = WhiteLines(4);
  const Database threeBlocks = WhiteLines(20000);  // 600000 bytes: two hand-overs in the loop
  const Database oneAndABit = WhiteLines(10000);   // 300000 bytes: one in the loop, one at close
  const int first = LineFillingBlocks(1);
  const int second = LineFillingBlocks(2);
  const std::string noSpace = "Cannot write to output database\n";
  add({.name = "only_hand_over_at_close_finds_the_disk_full",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = On("new.pgn", "write", ENOSPC),
       .status = 1,
       .console = IoReport(wh, "I/O error 28."),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "first_hand_over_in_the_loop_fails",
       .program = wh,
       .files = {{"in.pgn", threeBlocks.input}},
       .fault = On("new.pgn", "write", ENOSPC),
       .status = 1,
       .console = Progress(first) + CrLf(noSpace),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "second_hand_over_in_the_loop_fails",
       .program = wh,
       .files = {{"in.pgn", threeBlocks.input}},
       .fault = AfterCalls(On("new.pgn", "write", ENOSPC), 1),
       .status = 1,
       .console = Progress(second) + CrLf(noSpace),
       .after = {{"new.pgn", threeBlocks.output.substr(0, kBlock)}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "disk_fills_in_the_middle_of_a_hand_over",
       .program = wh,
       .files = {{"in.pgn", threeBlocks.input}},
       .fault = AfterBytes(On("new.pgn", "write", ENOSPC), 100000),
       .status = 1,
       .console = Progress(first) + CrLf(noSpace),
       .after = {{"new.pgn", threeBlocks.output.substr(0, 100000)}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "file_size_limit_reached_in_the_middle_of_a_hand_over",
       .program = wh,
       .files = {{"in.pgn", threeBlocks.input}},
       .limits = {.fileSize = 100000},
       .status = 1,
       .console = Progress(first) + CrLf(noSpace),
       .after = {{"new.pgn", threeBlocks.output.substr(0, 100000)}},
       .linuxOnly = kByRlimit});
  // An LF database hands new.pgn over at the same points as its CR LF twin,
  // also when its plain lines are copied in runs.
  {
    std::string twin;
    std::string output;
    int whiteLines = 0;
    int counted = 0;
    for (int i = 0; output.size() < 3 * kBlock; ++i) {
      const std::string plain =
          "[Site \"" + std::to_string(i) + "\"]\n[Black \"Draw\"]\n\n1.e4 *\n";
      twin += "[White \"Alpha, B. GammaCD\"]\n" + plain;
      if (output.size() < 2 * kBlock) counted = ++whiteLines;
      output += kWhiteOut + CrLf(plain);
    }
    for (const auto& [name, end] :
         {std::pair<std::string_view, std::string>{"lf_database_second_hand_over_fails", "\n"},
          {"crlf_twin_second_hand_over_fails", "\r\n"}}) {
      add({.name = name,
           .program = wh,
           .files = {{"in.pgn", WithEnds(twin, end)}},
           .fault = AfterCalls(On("new.pgn", "write", ENOSPC), 1),
           .status = 1,
           .console = Progress(counted) + CrLf(noSpace),
           .after = {{"new.pgn", output.substr(0, kBlock)}},
           .linuxOnly = kByFaultLibrary});
    }
  }
  add({.name = "only_the_last_hand_over_at_close_fails",
       .program = wh,
       .files = {{"in.pgn", oneAndABit.input}},
       .fault = AfterBytes(On("new.pgn", "write", ENOSPC), static_cast<long long>(kBlock)),
       .status = 1,
       .console = Progress(10000) + IoReport(wh, "I/O error 28."),
       .after = {{"new.pgn", oneAndABit.output.substr(0, kBlock)}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "writes_interrupted",
       .program = wh,
       .files = {{"in.pgn", oneAndABit.input}},
       .fault = Times(On("new.pgn", "write", EINTR), 3),
       .console = Progress(10000) + ConvertedLine(10000),
       .after = {{"new.pgn", oneAndABit.output}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "writes_that_make_no_progress",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = On("new.pgn", "write", 0),
       .status = 1,
       .console = IoReport(wh, "I/O error 5."),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "every_write_hands_over_at_most_7_bytes",
       .program = wh,
       .files = {{"in.pgn", oneAndABit.input}},
       .fault = Chunks("new.pgn", "write", 7),
       .console = Progress(10000) + ConvertedLine(10000),
       .after = {{"new.pgn", oneAndABit.output}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "console_hands_over_at_most_5_bytes_a_write",
       .program = wh,
       .files = {{"in.pgn", oneAndABit.input}},
       .fault = Chunks("-", "write", 5),
       .console = Progress(10000) + ConvertedLine(10000),
       .after = {{"new.pgn", oneAndABit.output}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "new_pgn_fails_to_close",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = On("new.pgn", "close"),
       .status = 1,
       .console = IoReport(wh, "I/O error 5."),
       .after = {{"new.pgn", small.output}},
       .linuxOnly = kByFaultLibrary});

  // /dev/full is a character device, so new.pgn is written line by line and
  // the first line already fails; an empty database writes nothing at all.
  add({.name = "new_pgn_on_a_full_device_empty_database",
       .program = wh,
       .files = {{"in.pgn", ""}},
       .arrange = Symlink("/dev/full", "new.pgn"),
       .console = ConvertedLine(0)});
  add({.name = "new_pgn_on_a_full_device",
       .program = wh,
       .files = {{"in.pgn", kWhiteIn}},
       .arrange = Symlink("/dev/full", "new.pgn"),
       .status = 1,
       .console = CrLf(noSpace)});

  // new.pgn is a disk file, so it is written a buffer-full at a time; under
  // a file size limit the hand-over that crosses it fails, and the run stops
  // after the line during which that buffer filled, whether the line was
  // rewritten or copied unchanged. Progress lines show where it stopped.
  // White lines that stay as they are go out among the plain lines, in one
  // write with them: the stop is the same. (Lines of 100 co-authors first,
  // each a byte longer for each, so that the hand-overs fall far from the
  // ends of reads.)
  std::string input, output, unchanged, unchangedOut;
  for (int i = 0; i < 60000; ++i) {
    input += "[White \"Alpha, B. GammaCD\"]\r\n[Black \"Win\"]\r\n1.e4 *\r\n\r\n";
    output += "[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"Win\"]\r\n1.e4 *\r\n\r\n";
  }
  std::string coAuthors, surnames, initials;
  for (int i = 0; i < 100; ++i) {
    coAuthors += " XyzQ";
    surnames += "_Xyz";
    initials += "_Q";
  }
  for (int i = 0; i < 500; ++i) {
    unchanged += "[White \"Alpha, B." + coAuthors + "\"]\r\n1.e4 *\r\n\r\n";
    unchangedOut += "[White \"Alpha" + surnames + ", B." + initials + "\"]\r\n1.e4 *\r\n\r\n";
  }
  for (int i = 0; i < 60000; ++i) {
    const std::string game = "[White \"Alpha, B.\"]\r\n[Black \"Win\"]\r\n1.e4 *\r\n\r\n";
    unchanged += game;
    unchangedOut += game;
  }
  const struct {
    std::string_view name;
    std::size_t limitKb;
    const std::string& input;
    const std::string& output;
  } limits[] = {
      {"file_size_limit_stops_after_the_line_of_the_failing_hand_over_700k", 700, input, output},
      {"file_size_limit_stops_after_the_line_of_the_failing_hand_over_1000k", 1000, input, output},
      {"file_size_limit_stops_after_the_line_of_the_failing_hand_over_2049k", 2049, input, output},
      {"unchanged_white_lines_stop_after_the_line_of_the_failing_hand_over_700k", 700, unchanged,
       unchangedOut},
      {"unchanged_white_lines_stop_after_the_line_of_the_failing_hand_over_1000k", 1000, unchanged,
       unchangedOut}};
  for (const auto& l : limits) {
    const std::string& output = l.output;
    const std::size_t limit = l.limitKb * 1024;
    const std::size_t filled = (limit / kBlock + 1) * kBlock;
    const std::size_t lineEnd = output.find('\n', filled - 1) + 1;
    std::string progress;
    int whiteLines = 0;
    for (std::size_t at = output.find("[White "); at < lineEnd;
         at = output.find("[White ", at + 1)) {
      if (++whiteLines % 1000 == 0) progress += std::to_string(whiteLines) + "\n";
    }
    add({.name = l.name,
         .program = wh,
         .files = {{"in.pgn", l.input}},
         .limits = {.fileSize = limit},
         .status = 1,
         .console = CrLf(progress + noSpace),
         .after = {{"new.pgn", output.substr(0, limit)}},
         .linuxOnly = kByRlimit});
  }
}

const RegisteredGroup kGroup("Writing", AddWriting);

}  // namespace

}  // namespace velmora
