// real_world.cpp: files as users have them: LF and CR line ends, pasted and joined
// games, byte order marks, quotes, UTF-8 names.
#include <optional>
#include <string>
#include <vector>

#include "core/io/line_reader.h"
#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// Studies with plain lines between the tag lines, so that runs are copied.
std::string Studies(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "[Event \"XY#" + std::to_string(i) + " 2.p {v}\"]\n[Site \"?\"]\n";
    text += "[White \"Alpha, B. GammaCD\"]\n[Black \"Draw\"]\n\n1.e4 e5 2.Nf3 *\n\n";
  }
  return text;
}

void AddRealWorld(const Group& add) {
  // A database whose lines end in a lone LF, or in CR alone, converts exactly
  // as its CR LF twin: the same new.pgn, troubles.txt and console.
  const std::string studies = Studies(3);
  std::string whfixOut = CrLf(studies);
  for (std::size_t at = 0; (at = whfixOut.find("Alpha, B. GammaCD", at)) != std::string::npos;) {
    whfixOut.replace(at, 17, "Alpha_Gamma, B._CD");
  }
  std::string evfixOut = CrLf(studies);
  for (std::size_t at = 0; (at = evfixOut.find("[Event \"XY#", at)) != std::string::npos;) {
    evfixOut.replace(at, 11, "[Event \"Example Chess Review#");
    at += 11;
  }
  const std::string table = "/* sources\nXY Example Chess Review\nAB Alpha Bulletin\n";
  const struct {
    std::string_view whfixName, evfixName;
    std::string end;
  } twins[] = {
      {"whfix_lf_database", "evfix_lf_database_and_conversion_file", "\n"},
      {"whfix_crlf_database", "evfix_crlf_database_and_conversion_file", "\r\n"},
      {"whfix_cr_database", "evfix_cr_database_and_conversion_file", "\r"},
  };
  for (const auto& twin : twins) {
    const std::string input = WithEnds(studies, twin.end);
    add({.name = twin.whfixName,
         .program = wh,
         .files = {{"in.pgn", input}},
         .console = ConvertedLine(3),
         .after = {{"new.pgn", whfixOut}}});
    add({.name = twin.evfixName,
         .program = ev,
         .files = {{"in.pgn", input}, {"evfix.txt", WithEnds(table, twin.end)}},
         .console = TableLine(2) + EvfixSummary(3, 0, 0),
         .after = {{"new.pgn", evfixOut}, {"troubles.txt", ""}}});
  }
  add({.name = "lf_first_then_every_line_end",
       .program = wh,
       .files = {{"in.pgn", "a\nb\r\nc\rd\n\n[White \"Alpha, B. GammaCD\"]\r[White \"Alpha,\"]"}},
       .console = ConvertedLine(2),
       .after = {
           {"new.pgn",
            "a\r\nb\r\nc\r\nd\r\n\r\n[White \"Alpha_Gamma, B._CD\"]\r\n[White \"Alpha\"]\r\n"}}});
  add({.name = "a_lone_lf_after_crlf_lines_ends_its_line",
       .program = wh,
       .files = {{"in.pgn", "a\r\nb\n[White \"Alpha, B. GammaCD\"]\r\n"}},
       .console = ConvertedLine(1),
       .after = {{"new.pgn", "a\r\nb\r\n[White \"Alpha_Gamma, B._CD\"]\r\n"}}});
  add({.name = "ctrl_z_first_is_left_out",
       .program = wh,
       .files = {{"in.pgn", "\x1a[White \"Alpha, B. GammaCD\"]\n"}},
       .console = ConvertedLine(1),
       .after = {{"new.pgn", kWhiteOut}}});

  // UTF-8 names keep their last character whole; the 150-byte cut of a
  // full name never splits one.
  add({.name = "whfix_utf8_names",
       .program = wh,
       .files =
           {{"in.pgn",
             "[White \"Брон, В.А. СтукановскийВ\"]\n[White \"Petrov, B. KovácsÉ СычовВП\"]\n"}},
       .console = ConvertedLine(2),
       .after = {{"new.pgn",
                  "[White \"Брон_Стукановский, В.А._В\"]\r\n"
                  "[White \"Petrov_Kovács_Сычов, B._É_ВП\"]\r\n"}}});
  const std::string longName = std::string(149, 'n');
  add({.name = "evfix_utf8_full_name_cut_before_a_split_character",
       .program = ev,
       .files = {{"in.pgn", "[Event \"XY#1\"]\r\n"}, {"evfix.txt", "XY " + longName + "é\r\n"}},
       .console = TableLine(1) + EvfixSummary(1, 0, 1),
       .after = {{"new.pgn", "[Event \"" + longName + "#1\"]\r\n"},
                 {"troubles.txt", "to long: [Event \"" + longName + "#1\"]\r\n"}}});

  // Files as users have them: games pasted or joined with other line ends
  // or a Ctrl-Z between them, and a byte order mark, keep every game.
  const std::string crlfGames = CrLf(studies);
  const std::string pastedGame = "[Event \"AB#9\"]\n[White \"Alpha, B. GammaCD\"]\n\n1.e4 *\n\n";
  const std::string pastedGameOut =
      "[Event \"Alpha Bulletin#9\"]\r\n[White \"Alpha, B. GammaCD\"]\r\n\r\n1.e4 *\r\n\r\n";
  add({.name = "evfix_lf_game_pasted_into_crlf_games",
       .program = ev,
       .files = {{"in.pgn", crlfGames + pastedGame + crlfGames}, {"evfix.txt", table}},
       .console = TableLine(2) + EvfixSummary(7, 0, 0),
       .after = {{"new.pgn", evfixOut + pastedGameOut + evfixOut}, {"troubles.txt", ""}}});
  add({.name = "whfix_files_joined_after_a_ctrl_z",
       .program = wh,
       .files = {{"in.pgn", crlfGames + "\x1a" + studies + "\x1a"}},
       .console = ConvertedLine(6),
       .after = {{"new.pgn", whfixOut + whfixOut}}});
  const std::string bom = "\xEF\xBB\xBF";
  add({.name = "evfix_byte_order_marks_on_database_and_conversion_file",
       .program = ev,
       .files = {{"in.pgn", bom + crlfGames}, {"evfix.txt", bom + table}},
       .console = TableLine(2) + EvfixSummary(3, 0, 0),
       .after = {{"new.pgn", bom + evfixOut}, {"troubles.txt", ""}}});
  add({.name = "whfix_byte_order_mark_then_a_white_line",
       .program = wh,
       .files = {{"in.pgn", bom + kWhiteIn + bom + kWhiteIn}},
       .console = ConvertedLine(2),
       .after = {{"new.pgn", bom + kWhiteOut + bom + kWhiteOut}}});
  // Files saved by Windows editors and joined (copy a.pgn+b.pgn): each
  // file's mark stays in front of its first line, which is converted; in
  // evfix.txt the marks go.
  add({.name = "evfix_files_with_byte_order_marks_joined",
       .program = ev,
       .files = {{"in.pgn", bom + crlfGames + bom + crlfGames},
                 {"evfix.txt", bom + "XY Example Chess Review\r\n" + bom + "AB Nothing\r\n"}},
       .console = TableLine(2) + EvfixSummary(6, 0, 0),
       .after = {{"new.pgn", bom + evfixOut + bom + evfixOut}, {"troubles.txt", ""}}});
  // An empty file saved with a mark, joined in front of another saved file:
  // the second mark is the first line's, in front of it in new.pgn, and
  // left out in evfix.txt; also where the first read ends between the two.
  for (const long long chunk : {0, 4, 5}) {
    static const std::string_view names[][2] = {
        {"whfix_an_empty_marked_file_joined_in_front",
         "evfix_an_empty_marked_file_joined_in_front"},
        {"whfix_an_empty_marked_file_joined_in_front_read_in_fours",
         "evfix_an_empty_marked_file_joined_in_front_read_in_fours"},
        {"whfix_an_empty_marked_file_joined_in_front_read_in_fives",
         "evfix_an_empty_marked_file_joined_in_front_read_in_fives"}};
    const std::size_t row = chunk == 0 ? 0 : chunk == 4 ? 1 : 2;
    const std::optional<Fault> inFault =
        chunk == 0 ? std::nullopt : std::optional<Fault>(Chunks("in.pgn", "read", chunk));
    const std::optional<Fault> tableFault =
        chunk == 0 ? std::nullopt : std::optional<Fault>(Chunks("evfix.txt", "read", chunk));
    const std::string_view linuxOnly = chunk == 0 ? std::string_view() : kByFaultLibrary;
    add({.name = names[row][0],
         .program = wh,
         .files = {{"in.pgn", bom + bom + kWhiteIn}},
         .fault = inFault,
         .console = ConvertedLine(1),
         .after = {{"new.pgn", bom + bom + kWhiteOut}},
         .linuxOnly = linuxOnly});
    add({.name = names[row][1],
         .program = ev,
         .files = {{"in.pgn", "[Event \"ABC\"]\r\n"}, {"evfix.txt", bom + bom + "ABC Alpha\r\n"}},
         .fault = tableFault,
         .console = TableLine(1) + EvfixSummary(1, 0, 0),
         .after = {{"new.pgn", "[Event \"Alpha\"]\r\n"}, {"troubles.txt", ""}},
         .linuxOnly = linuxOnly});
  }
  // DOS files joined byte for byte where the first has no line end before
  // its Ctrl-Z: the Ctrl-Z ends the last line, and the next file's first
  // study is converted, counted and listed.
  const std::string lastGame = "[Event \"QQ#1\"]\r\n\r\n1. e4 1-0";
  add({.name = "evfix_files_joined_without_a_line_end_before_the_ctrl_z",
       .program = ev,
       .files = {{"in.pgn", lastGame + "\x1a" + crlfGames + "\x1a"}, {"evfix.txt", table}},
       .console = TableLine(2) + EvfixSummary(4, 1, 0),
       .after = {{"new.pgn", "[Event \"QQ#1\"]\r\n\r\n1. e4 1-0\r\n" + evfixOut},
                 {"troubles.txt", "unknown: QQ\r\n"}}});
  // Files that end in a result and blanks, joined with cat: the next file's
  // first tag begins a line of its own; the blanks stay with the result.
  add({.name = "evfix_files_ending_in_a_result_and_a_blank_joined",
       .program = ev,
       .files = {{"in.pgn", lastGame + " " + crlfGames}, {"evfix.txt", table}},
       .console = TableLine(2) + EvfixSummary(4, 1, 0),
       .after = {{"new.pgn", "[Event \"QQ#1\"]\r\n\r\n1. e4 1-0 \r\n" + evfixOut},
                 {"troubles.txt", "unknown: QQ\r\n"}}});
  add({.name = "whfix_files_ending_in_a_result_and_a_tab_joined",
       .program = wh,
       .files = {{"in.pgn", "1. e4 *\t" + crlfGames}},
       .console = ConvertedLine(3),
       .after = {{"new.pgn", "1. e4 *\t\r\n" + whfixOut}}});
  add({.name = "whfix_files_joined_without_line_ends_before_the_ctrl_z",
       .program = wh,
       .files = {{"in.pgn", "1. e4 1-0\x1a" + crlfGames + "\r\n1. d4 0-1\x1a\x1a" + crlfGames}},
       .console = ConvertedLine(6),
       .after = {{"new.pgn", "1. e4 1-0\r\n" + whfixOut + "\r\n1. d4 0-1\r\n" + whfixOut}}});
  // A Ctrl-Z run that ends a line: ending the first read, across the first
  // refill, and beginning the second read.
  const struct {
    std::string_view name;
    std::size_t textBefore;
  } refills[] = {{"ctrl_z_run_ends_the_first_read", kReadBufferSize - 2},
                 {"ctrl_z_run_across_the_first_refill", kReadBufferSize - 1},
                 {"ctrl_z_run_begins_the_second_read", kReadBufferSize}};
  for (const auto& r : refills) {
    std::string text;
    while (text.size() + 80 < r.textBefore) text += std::string(70, 'y') + "\r\n";
    text += std::string(r.textBefore - text.size(), 'z');
    add({.name = r.name,
         .program = wh,
         .files = {{"in.pgn", text + "\x1a\x1a" + kWhiteIn}},
         .console = ConvertedLine(1),
         .after = {{"new.pgn", text + "\r\n" + kWhiteOut}}});
  }

  // Blanks after the closing bracket are set aside and written back; values
  // go out as valid PGN strings, and the long-line check counts the escapes.
  add({.name = "evfix_blanks_after_the_bracket_and_quotes_in_full_names",
       .program = ev,
       .files = {{"in.pgn",
                  "[Event \"ChR#1\"] \r\n[Event \"MS#2 {x\"y}\"]\t \r\n"
                  "[Event \"BS\"]\r\n[Event \"LN\"]\r\n"},
                 {"evfix.txt",
                  "ChR Chess Review\r\nMS Magyar Sakkszovetseg \"Benedek-60\"\r\n"
                  "BS Back\\\r\nLN " +
                      std::string(39, 'n') + "\"\r\n"}},
       .console = TableLine(4) + EvfixSummary(4, 0, 2),
       .after = {{"new.pgn",
                  "[Event \"Chess Review#1\"] \r\n"
                  "[Event \"Magyar Sakkszovetseg \\\"Benedek-60\\\"#2 {x\\\"y}\"]\t \r\n"
                  "[Event \"Back\\\\\"]\r\n"
                  "[Event \"" +
                      std::string(39, 'n') + "\\\"\"]\r\n"},
                 // 50 bytes as read, 51 as written.
                 {"troubles.txt",
                  "to long: [Event \"Magyar Sakkszovetseg \\\"Benedek-60\\\"#2 {x\\\"y}\"]\r\n"
                  "to long: [Event \"" +
                      std::string(39, 'n') + "\\\"\"]\r\n"}}});
  add({.name = "whfix_blanks_after_the_bracket_and_escape_pairs",
       .program = wh,
       .files = {{"in.pgn",
                  "[White \"Gurgenidze, V.\"]  \r\n[White \"Alpha, B. \\\"Gamma\\\"\"]\r\n"
                  "[White \"Alpha, B. GammaC\\\\\"]\r\n[White \"Alpha, B. Gamma\"D\"]\r\n"}},
       .console = ConvertedLine(4),
       .after = {{"new.pgn",
                  "[White \"Gurgenidze, V.\"]  \r\n[White \"Alpha_\\\"Gamma, B._\\\"\"]\r\n"
                  "[White \"Alpha_Gamma, B._C\\\\\"]\r\n[White \"Alpha_Gamma\\\", B._D\"]\r\n"}}});
}

const RegisteredGroup kGroup("RealWorld", AddRealWorld);

}  // namespace

}  // namespace velmora
