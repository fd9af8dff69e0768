// tag_shapes.cpp: lines that begin with the tag prefix in every shape a user
// writes them: well formed, with another tag or a comment after the bracket,
// and lines that are no tag line at all, which come out unchanged.
#include <string>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// Each line stands in a small game, so that the lines around it show that
// nothing else moved.
const std::string kBefore = "[Site \"?\"]\r\n";
const std::string kAfter = "\r\n1.e4 *\r\n";

std::string InGame(const std::string& line) {
  return kBefore + line + kAfter;
}

const std::string kMark = "\xEF\xBB\xBF";

void AddTagShapes(const Group& add) {
  // The line read, the line written, and the line in troubles.txt ("" for
  // none). kTable converts XY and AB.
  const struct {
    std::string_view name;
    std::string line, written, trouble;
  } events[] = {
      {"well_formed", "[Event \"XY#3\"]", "[Event \"Example Chess Review#3\"]", ""},
      {"blank_before_the_bracket", "[Event \"XY\" ]", "[Event \"Example Chess Review\"]", ""},
      {"second_tag_after_the_bracket", "[Event \"XY-309\"] [Site \"Riga\"]",
       "[Event \"Example Chess Review-309\"] [Site \"Riga\"]", ""},
      {"comment_after_the_bracket", "[Event \"AB#2\"] ; note",
       "[Event \"Alpha Bulletin#2\"] ; note", ""},
      {"unknown_source_with_a_tail", "[Event \"QQ\"]\t; c", "[Event \"QQ\"]\t; c", "unknown: QQ"},
      // The 50 check takes the rebuilt tag alone, the tail left out.
      {"long_line_with_a_tail", "[Event \"XY#12 3.p {the-version}\"] [Site \"Riga\"]",
       "[Event \"Example Chess Review#12 3.p {the-version}\"] [Site \"Riga\"]",
       "to long: [Event \"Example Chess Review#12 3.p {the-version}\"]"},
      {"short_tag_with_a_long_tail", "[Event \"XY#1\"] [Site \"a site whose name is long enough\"]",
       "[Event \"Example Chess Review#1\"] [Site \"a site whose name is long enough\"]", ""},
      // No tag lines: copied as they are, listed and counted.
      {"no_quotes", "[Event XY-309]", "[Event XY-309]", "not a tag: [Event XY-309]"},
      {"closing_quote_forgotten", "[Event \"XY-309]", "[Event \"XY-309]",
       "not a tag: [Event \"XY-309]"},
      {"one_quote_only", "[Event \"]", "[Event \"]", "not a tag: [Event \"]"},
      {"closing_quote_escaped", "[Event \"XY#3\\\"]", "[Event \"XY#3\\\"]",
       "not a tag: [Event \"XY#3\\\"]"},
      {"head_is_another_tag", "[Event XY#2] [Site \"ABC\"]", "[Event XY#2] [Site \"ABC\"]",
       "not a tag: [Event XY#2] [Site \"ABC\"]"},
      {"text_after_the_closing_quote", "[Event \"XY\" x]", "[Event \"XY\" x]",
       "not a tag: [Event \"XY\" x]"},
      {"long_line_that_is_no_tag", "[Event XY#12 3.p {a-remark-that-makes-the-line-long-enough}]",
       "[Event XY#12 3.p {a-remark-that-makes-the-line-long-enough}]",
       "not a tag: [Event XY#12 3.p {a-remark-that-makes-the-line-long-enough}]"},
      // After a byte order mark at its start, a line is judged as any other.
      {"marked_tag_line", kMark + "[Event \"XY#3\"] ;",
       kMark + "[Event \"Example Chess Review#3\"] ;", ""},
      {"marked_line_that_is_no_tag", kMark + "[Event XY]", kMark + "[Event XY]",
       "not a tag: [Event XY]"},
  };
  for (const auto& e : events) {
    const bool listed = !e.trouble.empty();
    const bool unknown = e.trouble.starts_with("unknown") || e.trouble.starts_with("not a tag");
    add({.name = e.name,
         .program = ev,
         .files = {{"evfix.txt", kTable}, {"in.pgn", InGame(e.line)}},
         .console = TableLine(2) + EvfixSummary(1, unknown ? 1 : 0, listed && !unknown ? 1 : 0),
         .after = {{"new.pgn", InGame(e.written)},
                   {"troubles.txt", listed ? e.trouble + "\r\n" : ""}}});
  }

  const struct {
    std::string_view name;
    std::string line, written;
  } whites[] = {
      {"whfix_second_tag_after_the_bracket", "[White \"Alpha, B. GammaCD\"] [Black \"Win\"]",
       "[White \"Alpha_Gamma, B._CD\"] [Black \"Win\"]"},
      {"whfix_blanks_around_the_bracket", "[White \"Alpha, B. GammaCD\" ]  ",
       "[White \"Alpha_Gamma, B._CD\"]  "},
      {"whfix_no_quotes", "[White Troitzky, S.A.]", "[White Troitzky, S.A.]"},
      {"whfix_closing_quote_forgotten", "[White \"Alpha, B. GammaCD]",
       "[White \"Alpha, B. GammaCD]"},
      {"whfix_one_quote_only", "[White \"]", "[White \"]"},
      // A closing quote written escaped runs on to the next one, as a PGN
      // reader reads it: the value takes in the Black tag.
      {"whfix_escaped_closing_quote_runs_on", "[White \"Smith\\\"] [Black \"Jones\"]",
       "[White \"Smith\\\"]_\\\"Jone, [Black_s\"]"},
      {"whfix_marked_tag_line", kMark + "[White \"Alpha, B. GammaCD\"]",
       kMark + "[White \"Alpha_Gamma, B._CD\"]"},
  };
  for (const auto& w : whites) {
    add({.name = w.name,
         .program = wh,
         .files = {{"in.pgn", InGame(w.line)}},
         .console = ConvertedLine(1),
         .after = {{"new.pgn", InGame(w.written)}}});
  }
}

const RegisteredGroup kGroup("TagShapes", AddTagShapes);

}  // namespace

}  // namespace velmora
