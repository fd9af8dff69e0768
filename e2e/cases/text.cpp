// text.cpp: databases that are text of other scripts and encodings: capitals
// of every script, the 50 check in characters, UTF-16 files refused, and
// files joined without a line end.
#include <string>

#include "core/io/line_reader.h"
#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// `text` as UTF-16 in the byte order of `bigEndian`, with its mark first
// unless `marked` is false; the text is ASCII.
std::string Utf16(const std::string& text, bool bigEndian, bool marked = true) {
  std::string out = !marked ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : text) {
    out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return out;
}

// A game with its result and no line end after it, as many an exported
// file ends.
std::string GameWithoutEnd(const std::string& event, const std::string& result) {
  return "[Event \"" + event + "\"]\r\n[White \"Alpha, B. GammaCD\"]\r\n\r\n1. e4 e5 2. Nf3 " +
         result;
}

void AddText(const Group& add) {
  add({.name = "whfix_capitals_of_every_script",
       .program = wh,
       .files = {{"in.pgn",
                  "[White \"Брон, В.А. ГамзаГС\"]\r\n[White \"Havel, J. ČernýŠ\"]\r\n"
                  "[White \"Παπαδόπουλος, Α. ΚαλόςΒΓ ǅuricaǅX\"]\r\n"
                  "[White \"Alpha, B. Gamma\xC9\xC8\"]\r\n"}},  // one-byte code page
       .console = ConvertedLine(4),
       .after = {{"new.pgn",
                  "[White \"Брон_Гамза, В.А._ГС\"]\r\n[White \"Havel_Černý, J._Š\"]\r\n"
                  "[White \"Παπαδόπουλος_Καλός_ǅurica, Α._ΒΓ_ǅX\"]\r\n"
                  "[White \"Alpha_Gamma\xC9, B._\xC8\"]\r\n"}}});

  // 40 two-byte letters make a value of 40 characters: a line of 50.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "Ж";
  const std::string fifty = "[Event \"" + forty + "\"]";
  const std::string fiftyOne = "[Event \"" + forty + "Ж\"]";
  add({.name = "evfix_fifty_characters_of_two_bytes_each_are_not_too_long",
       .program = ev,
       .files = {{"in.pgn", "[Event \"XY\"]\r\n[Event \"AB\"]\r\n"},
                 {"evfix.txt", "XY " + forty + "\r\nAB " + forty + "Ж\r\n"}},
       .console = TableLine(2) + EvfixSummary(2, 0, 1),
       .after = {{"new.pgn", fifty + "\r\n" + fiftyOne + "\r\n"},
                 {"troubles.txt", "to long: " + fiftyOne + "\r\n"}}});

  // UTF-16 files are refused before anything is written: new.pgn and
  // troubles.txt of an earlier run stay.
  for (const bool bigEndian : {false, true}) {
    const std::string utf16Db = Utf16(kWhiteIn + "[Event \"XY\"]\r\n", bigEndian);
    add({.name = bigEndian ? "whfix_refuses_a_utf16_be_database" : "whfix_refuses_a_utf16_database",
         .program = wh,
         .files = {{"in.pgn", utf16Db}, {"new.pgn", kEarlierNew}},
         .status = 1,
         .console = CrLf("Input PGN database is UTF-16, save it as UTF-8\n")});
    add({.name = bigEndian ? "evfix_refuses_a_utf16_be_database" : "evfix_refuses_a_utf16_database",
         .program = ev,
         .files = {{"in.pgn", utf16Db},
                   {"evfix.txt", kTable},
                   {"new.pgn", kEarlierNew},
                   {"troubles.txt", kEarlierTroubles}},
         .status = 1,
         .console = TableLine(2) + CrLf("Input PGN database is UTF-16, save it as UTF-8\n")});
    add({.name = bigEndian ? "evfix_refuses_a_utf16_be_table" : "evfix_refuses_a_utf16_table",
         .program = ev,
         .files = {{"in.pgn", kSmallEvent},
                   {"evfix.txt", Utf16(kTable, bigEndian)},
                   {"new.pgn", kEarlierNew},
                   {"troubles.txt", kEarlierTroubles}},
         .status = 1,
         .console = CrLf("evfix.txt is UTF-16, save it as UTF-8\n")});
  }
  // Without a mark (as some converters write it) alike: the first bytes'
  // NULs tell.
  for (const bool bigEndian : {false, true}) {
    add({.name = bigEndian ? "whfix_refuses_a_utf16_be_database_without_a_mark"
                           : "whfix_refuses_a_utf16_database_without_a_mark",
         .program = wh,
         .files = {{"in.pgn", Utf16(kWhiteIn, bigEndian, false)}, {"new.pgn", kEarlierNew}},
         .status = 1,
         .console = CrLf("Input PGN database is UTF-16, save it as UTF-8\n")});
    add({.name = bigEndian ? "evfix_refuses_a_utf16_be_table_without_a_mark"
                           : "evfix_refuses_a_utf16_table_without_a_mark",
         .program = ev,
         .files = {{"in.pgn", kSmallEvent},
                   {"evfix.txt", Utf16(kTable, bigEndian, false)},
                   {"new.pgn", kEarlierNew},
                   {"troubles.txt", kEarlierTroubles}},
         .status = 1,
         .console = CrLf("evfix.txt is UTF-16, save it as UTF-8\n")});
  }
  // A database of three characters is still told; NUL bytes that are not
  // in pairs like this are read as bytes.
  add({.name = "evfix_refuses_a_short_utf16_database_without_a_mark",
       .program = ev,
       .files = {{"in.pgn", std::string("*\0\r\0\n\0", 6)}, {"evfix.txt", kTable}},
       .status = 1,
       .console = TableLine(2) + CrLf("Input PGN database is UTF-16, save it as UTF-8\n")});
  add({.name = "whfix_reads_nul_bytes_that_are_not_utf16_as_bytes",
       .program = wh,
       .files = {{"in.pgn", std::string("[\0\0\0E\0v\0\r\n", 10) + kWhiteIn}},
       .console = ConvertedLine(1),
       .after = {{"new.pgn", std::string("[\0\0\0E\0v\0\r\n", 10) + kWhiteOut}}});
  add({.name = "a_database_of_the_two_mark_bytes_alone_is_refused",
       .program = wh,
       .files = {{"in.pgn", "\xFF\xFE"}},
       .status = 1,
       .console = CrLf("Input PGN database is UTF-16, save it as UTF-8\n")});

  // Files joined by cat (or copy a+b) without a line end after the last
  // result: each tag after a result begins a line of its own and is counted
  // and converted.
  const std::string mark(kByteOrderMark);
  const std::string joined = GameWithoutEnd("XY#1", "*") + GameWithoutEnd("XY#2", "1-0") + mark +
                             GameWithoutEnd("AB", "1/2-1/2") + GameWithoutEnd("XY#4", "0-1");
  const std::string game = "\r\n[White \"Alpha, B. GammaCD\"]\r\n\r\n1. e4 e5 2. Nf3 ";
  const std::string gameOut = "\r\n[White \"Alpha_Gamma, B._CD\"]\r\n\r\n1. e4 e5 2. Nf3 ";
  add({.name = "evfix_converts_every_study_of_files_joined_without_a_line_end",
       .program = ev,
       .files = {{"in.pgn", joined}, {"evfix.txt", kTable}},
       .console = TableLine(2) + EvfixSummary(4, 0, 0),
       .after = {
           {"new.pgn", "[Event \"Example Chess Review#1\"]" + game + "*\r\n" +
                           "[Event \"Example Chess Review#2\"]" + game + "1-0\r\n" + mark +
                           "[Event \"Alpha Bulletin\"]" + game +
                           "1/2-1/2\r\n[Event \"Example Chess Review#4\"]" + game + "0-1\r\n"},
           {"troubles.txt", ""}}});
  add({.name = "whfix_converts_every_study_of_files_joined_without_a_line_end",
       .program = wh,
       .files = {{"in.pgn", joined}},
       .console = ConvertedLine(4),
       .after = {{"new.pgn", "[Event \"XY#1\"]" + gameOut + "*\r\n[Event \"XY#2\"]" + gameOut +
                                 "1-0\r\n" + mark + "[Event \"AB\"]" + gameOut +
                                 "1/2-1/2\r\n[Event \"XY#4\"]" + gameOut + "0-1\r\n"}}});
  // The first read of the database ends inside "1-0[White": after `cut`
  // of its bytes.
  static const std::string_view cutNames[] = {
      "join_with_the_first_read_ending_inside_the_result",
      "join_with_the_first_read_ending_after_the_result",
      "join_with_the_first_read_ending_after_the_bracket",
      "join_with_the_first_read_ending_after_the_capital",
  };
  for (const std::size_t cut : {2, 3, 4, 5}) {
    const std::string pad = "{" + std::string(kReadBufferSize - cut - 10, 'x') + "}\r\n1. e4 ";
    add({.name = cutNames[cut - 2],
         .program = wh,
         .files = {{"in.pgn", pad + "1-0" + kWhiteIn}},
         .console = ConvertedLine(1),
         .after = {{"new.pgn", pad + "1-0\r\n" + kWhiteOut}}});
  }
  // Nothing but a result, perhaps blanks after it, right before the tag's
  // bracket and a capital splits.
  const std::string whole =
      "1. e4 *, [White \"Alpha, B. GammaCD\"]\r\n21-0[White \"x\"]\r\n*[white \"x\"]\r\n"
      "1-0[%clk 0:01]\r\nx*[White \"x\"]\r\n1-0 \v[White \"x\"]\r\n";
  add({.name = "lines_that_only_look_joined_stay_whole",
       .program = wh,
       .files = {{"in.pgn", whole}},
       .console = ConvertedLine(0),
       .after = {{"new.pgn", whole}}});
}

const RegisteredGroup kGroup("Text", AddText);

}  // namespace

}  // namespace velmora
