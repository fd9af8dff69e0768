// reading.cpp: reading the input: failed and interrupted reads, reads in small pieces.
#include <cerrno>

#include <string>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

void AddReading(const Group& add) {
  // Lines of 29 bytes: the read limits below fall inside, between and at
  // the ends of lines.
  const Database small = WhiteLines(4);
  // 9000 lines read, then the read fails inside line 9001: the first buffer
  // of new.pgn (full during line LineFillingBlocks(1)) has been handed over.
  const Database big = WhiteLines(9100);
  const long long bigCut = 9000 * static_cast<long long>(kWhiteIn.size()) + 10;
  // The first read tells whether the database is UTF-16, before new.pgn is
  // created: a failure there leaves an earlier new.pgn as it was.
  add({.name = "first_read_fails_before_new_pgn_is_created",
       .program = wh,
       .files = {{"in.pgn", small.input}, {"new.pgn", kEarlierNew}},
       .fault = On("in.pgn", "read"),
       .status = 1,
       .console = IoReport(wh, "I/O error 5."),
       .linuxOnly = kByFaultLibrary});
  add({.name = "first_read_is_refused",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = On("in.pgn", "read", EACCES),
       .status = 1,
       .console = IoReport(wh, "File access denied."),
       .after = {{"new.pgn", kAbsent}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "read_fails_inside_the_third_line",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = AfterBytes(On("in.pgn", "read"), 2 * 29 + 5),
       .status = 1,
       .console = CrLf("Cannot read input database\n"),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "read_fails_between_a_cr_and_its_lf",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = AfterBytes(On("in.pgn", "read"), 2 * 29 - 1),
       .status = 1,
       .console = CrLf("Cannot read input database\n"),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "read_fails_right_after_a_line_end_met_by_the_end_of_input_test",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = AfterBytes(On("in.pgn", "read"), 2 * 29),
       .status = 1,
       .console = IoReport(wh, "I/O error 5."),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "read_fails_after_a_buffer_of_new_pgn_went_out",
       .program = wh,
       .files = {{"in.pgn", big.input}},
       .fault = AfterBytes(On("in.pgn", "read"), bigCut),
       .status = 1,
       .console = Progress(9000) + CrLf("Cannot read input database\n"),
       .after = {{"new.pgn", big.output.substr(0, kBlock)}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "reads_interrupted_twice",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = Times(On("in.pgn", "read", EINTR), 2),
       .console = ConvertedLine(4),
       .after = {{"new.pgn", small.output}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "every_read_gives_one_byte",
       .program = wh,
       .files = {{"in.pgn", kMixedEnds}},
       .fault = Chunks("in.pgn", "read", 1),
       .console = ConvertedLine(3),
       .after = {{"new.pgn", kMixedEndsOut}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "every_read_gives_three_bytes",
       .program = wh,
       .files = {{"in.pgn", kMixedEnds}},
       .fault = Chunks("in.pgn", "read", 3),
       .console = ConvertedLine(3),
       .after = {{"new.pgn", kMixedEndsOut}},
       .linuxOnly = kByFaultLibrary});
  // Line ends and Ctrl-Z bytes read the same when every read gives a byte
  // or two and a CR and its LF fall into different reads.
  const std::string lfEnds =
      "a\nb\r\nc\rd\n\n[White \"Alpha, B. GammaCD\"]\r\n[White \"Alpha,\"]\n\x1a[White \"x\"]\n";
  const std::string lfEndsOut =
      "a\r\nb\r\nc\r\nd\r\n\r\n[White \"Alpha_Gamma, B._CD\"]\r\n[White \"Alpha\"]\r\n"
      "[White \"x\"]\r\n";
  add({.name = "lf_file_every_read_gives_one_byte",
       .program = wh,
       .files = {{"in.pgn", lfEnds}},
       .fault = Chunks("in.pgn", "read", 1),
       .console = ConvertedLine(3),
       .after = {{"new.pgn", lfEndsOut}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "lf_file_every_read_gives_two_bytes",
       .program = wh,
       .files = {{"in.pgn", "xyz" + lfEnds}},
       .fault = Chunks("in.pgn", "read", 2),
       .console = ConvertedLine(3),
       .after = {{"new.pgn", "xyz" + lfEndsOut}},
       .linuxOnly = kByFaultLibrary});
  add({.name = "the_input_fails_to_close",
       .program = wh,
       .files = {{"in.pgn", small.input}},
       .fault = On("in.pgn", "close"),
       .status = 1,
       .console = IoReport(wh, "I/O error 5."),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByFaultLibrary});
}

const RegisteredGroup kGroup("Reading", AddReading);

}  // namespace

}  // namespace velmora
