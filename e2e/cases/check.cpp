// check.cpp: --check: one small database or conversion file a kind of
// finding, the report lines, the status (0 nothing, 2 findings, 1 not
// checked), and a folder that holds afterwards exactly what it held before.
#include <functional>
#include <string>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// These are the arguments shared by every row that checks in.pgn, and each such row lists an
// in.pgn in its .files. Rows that check missing.pgn, troubles.txt, new.pgn or no database at all
// build their own args instead.
const std::vector<std::string> kCheckArgs = {"--check", "in.pgn"};

// The summary's counts, each "  N kind".
std::string Found(const std::string& counts) {
  // Puts the heading in front of counts that the caller writes one per line, each as two blanks, a
  // number and a kind. For example, Found("  1 UTF-16 files\n") stands for "\nFound:\n  1 UTF-16
  // files\n" passed through CrLf, so one empty line separates the last finding from the heading.
  // Rows whose report goes on past the counts (unknown sources, line ends) append a further CrLf
  // text after it. A few rows write the same heading inline in a single CrLf text instead of
  // calling this.
  return CrLf("\nFound:\n" + counts);
}

// Adds the rows of the Check group, one per add call. Each row names the program (wh or ev), its
// arguments, the files put in place, the expected status and the whole console text. Designated
// initializers must follow the member order of Case, so wherever they appear, .arrange, .status,
// .console and .after come in that order. AddCheck runs once, when CaseTable first builds its
// table, and it is reached only through kGroup at the end of this file.
void AddCheck(const Group& add) {
  // A well-formed database and table: nothing to report, nothing written.
  add({.name = "whfix_clean_database",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn", kSmallWhite}},
       .console = CrLf("Nothing to report.\n")});
  // An evfix row needs both the database and evfix.txt; here the value "XY#1 2.p {v}" fits kTable
  // and yields nothing. A new.pgn and a troubles.txt from an earlier run also lie in the folder,
  // so this row covers a check in a folder that already holds a run's output and still has nothing
  // to report.
  add({.name = "evfix_clean_database",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn", "[Event \"XY#1 2.p {v}\"]\r\n[Site \"?\"]\r\n"},
                 {"evfix.txt", kTable},
                 {"new.pgn", kEarlierNew},
                 {"troubles.txt", kEarlierTroubles}},
       .console = CrLf("Nothing to report.\n")});
  // Not checked: the run's own messages.
  add({.name = "missing_database",
       .program = wh,
       .args = {"--check", "missing.pgn"},
       .status = 1,
       .console = CrLf("Input PGN database not found\n")});
  // A missing evfix.txt means nothing was checked: status 1, the run's own message and no Found
  // summary. A table that exists but is UTF-16 is instead a finding with status 2
  // (utf16_conversion_file below).
  add({.name = "missing_conversion_file",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn", kSmallEvent}},
       .status = 1,
       .console = CrLf("Error reading evfix.txt. Does it exist?\n")});
  // --check without a file name prints the usage text and exits with 1, the same status as for a
  // database that is missing.
  add({.name = "no_database_named",
       .program = wh,
       .args = {"--check"},
       .status = 1,
       .console = kWhfixUsage});

  // Every trap of evfix.txt, each line its finding, none stopping the check.
  add({.name = "evfix_conversion_file_traps",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn", "[Event \"XY\"]\r\n"},
                 {"evfix.txt",
                  "/* sources\r\n"
                  "XY Example\r\n"
                  "TOOLONG x\r\n"
                  "XY Other\r\n"
                  "QR \r\n"
                  "QR Later\r\n"
                  " Nameless\r\n"
                  "ZZ Zed /* a remark\r\n"
                  "LL \"Quoted\"\r\n"
                  "BS Back\\slash\r\n"
                  "LN " +
                      std::string(151, 'n') + "\r\n"}},
       .status = 2,
       .console = CrLf("evfix.txt:3: Bad file evfix.txt, line: 2 (a run stops here: no space "
                       "within the first five bytes)\n"
                       "evfix.txt:4: never used: line 2 has \"XY\" first\n"
                       "evfix.txt:5: no full name: a run leaves \"QR\" as it is and lists it as "
                       "unknown\n"
                       "evfix.txt:6: never used: line 5 has \"QR\" first, without a full name, "
                       "so it stays unconverted\n"
                       "evfix.txt:7: no abbreviation: a run gives its full name \"Nameless\" to "
                       "every value without a source\n"
                       "evfix.txt:8: an entry stands before the /*, but a line holding /* is a "
                       "comment: a run skips it whole (put the remark on a line of its own)\n"
                       "evfix.txt:9: the full name is in quotes: a run keeps them, written as "
                       "\\\"\n"
                       "evfix.txt:10: the full name holds a backslash: a run keeps it with the "
                       "byte after it as one escape pair\n"
                       "evfix.txt:11: the full name has 151 bytes; a run cuts it to 150: \"" +
                       std::string(150, 'n') + "\"\n") +
                  Found("  1 bad lines\n"
                        "  2 entries never used\n"
                        "  1 entries without a full name\n"
                        "  1 entries without an abbreviation\n"
                        "  1 entries skipped as comments\n"
                        "  2 full names in quotes or with a backslash\n"
                        "  1 full names cut\n")});

  // What troubles.txt would list, and what a run does without a word.
  add({.name = "evfix_event_lines",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[Event \"QQ#1\"]\r\n"
                  "[Event \"XY 305\"]\r\n"
                  "[Event \"XY#103 {#2 b) Black}\"]\r\n"
                  "[Event \"AB#1 2.p {a-remark-that-is-long}\"]\r\n"
                  "[Event XY]\r\n"
                  "[Event \"Example Chess Review#12\"]\r\n"
                  "[Event \"QQ#2\"]\r\n"
                  "[Event \"AB 1.p 2.c\"]\r\n"},
                 {"evfix.txt", kTable}},
       .status = 2,
       .console =
           CrLf("in.pgn:1: unknown source \"QQ\": not in evfix.txt, so a run keeps it and "
                "lists it as unknown\n"
                "in.pgn:2: unknown source \"305\": not in evfix.txt, so a run keeps it and "
                "lists it as unknown\n"
                "in.pgn:2: a run keeps only the last word that names a source (and the last "
                "award) and drops \"XY\": [Event \"XY 305\"] becomes [Event \"305\"]\n"
                "in.pgn:3: unknown source \"Black}\": not in evfix.txt, so a run keeps it and "
                "lists it as unknown\n"
                "in.pgn:3: a run keeps only the last word that names a source (and the last "
                "award) and drops \"XY\" of \"XY#103\", \"b)\": [Event \"XY#103 {#2 b) Black}\"] "
                "becomes "
                "[Event \"Black}#103 {#2\"]\n"
                "in.pgn:4: the rewritten tag [Event \"Alpha Bulletin#1 2.p "
                "{a-remark-that-is-long}\"] is 54 characters long from [ to ], over 50: listed as "
                "\"to long: \"\n"
                "in.pgn:5: begins with [Event but is no tag line: a run copies it unchanged "
                "and lists it as \"not a tag: \"\n"
                "in.pgn:6: unknown source \"Review\": not in evfix.txt, so a run keeps it and "
                "lists it as unknown\n"
                "in.pgn:6: a run keeps only the last word that names a source (and the last "
                "award) and drops \"Example\", \"Chess\": [Event \"Example Chess Review#12\"] "
                "becomes [Event \"Review#12\"]\n"
                "in.pgn:6: the value begins with the full name \"Example Chess Review\" of "
                "evfix.txt (a guess: converted before): [Event \"Example Chess Review#12\"] "
                "becomes [Event \"Review#12\"]\n"
                "in.pgn:7: unknown source \"QQ\": not in evfix.txt, so a run keeps it and "
                "lists it as unknown\n"
                "in.pgn:8: a run keeps only the last word that names a source (and the last "
                "award) and drops \"1.p\": [Event \"AB 1.p 2.c\"] becomes [Event \"Alpha "
                "Bulletin 2.c\"]\n") +
           Found("  5 unknown sources\n"
                 "  4 values whose words a run drops\n"
                 "  1 lines over 50 characters\n"
                 "  1 lines that are no tag\n"
                 "  1 values that hold a full name already\n") +
           CrLf("\nUnknown sources, most frequent first. Copy these lines into evfix.txt and\n"
                "put each full name in place of its /* comment */:\n"
                "QQ /* 2 times, first in line 1 */\n"
                "305 /* 1 time, first in line 2 */\n"
                "\n"
                "Unknown sources that evfix.txt cannot hold as an abbreviation (a word of a\n"
                "title or remark taken for the source? mend the value):\n"
                "\"Black}\" (1 time, first in line 3): more than 4 bytes, and an abbreviation "
                "has at most 4\n"
                "\"Review\" (1 time, first in line 6): more than 4 bytes, and an abbreviation "
                "has at most 4\n")});

  // White values outside the Velmora form.
  add({.name = "whfix_white_lines",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[White \"Anna Ushenina\"]\r\n"
                  "[White \"Havel, J. Kovacs\"]\r\n"
                  "[White \"Alpha, Bob GammaCD\"]\r\n"
                  "[White \"Alpha, B. Gamma,CD\"]\r\n"
                  "[White Alpha]\r\n"
                  "[White \"Alpha, B. GammaCD\"]\r\n"}},
       .status = 2,
       .console = CrLf("in.pgn:1: no comma after the first word while more words follow (a "
                       "guess: a name outside the form \"Surname, I.\"): [White \"Anna "
                       "Ushenina\"] becomes [White \"Anna, Ushenina\"]\n"
                       "in.pgn:2: the co-author word \"Kovacs\" ends in no capital initials: a "
                       "run takes its last character \"s\" as the initials: [White \"Havel, J. "
                       "Kovacs\"] becomes [White \"Havel_Kovac, J._s\"]\n"
                       "in.pgn:3: the initials \"Bob\" hold small letters while co-authors "
                       "follow (a guess: the words are not in the Velmora order): [White "
                       "\"Alpha, Bob GammaCD\"] becomes [White \"Alpha_Gamma, Bob_CD\"]\n"
                       "in.pgn:4: a comma inside the co-author word \"Gamma,CD\": a run keeps "
                       "it in the surnames: [White \"Alpha, B. Gamma,CD\"] becomes [White "
                       "\"Alpha_Gamma,, B._CD\"]\n"
                       "in.pgn:5: begins with [White but is no tag line: a run copies it "
                       "unchanged\n") +
                  Found("  1 values without a comma after the first word\n"
                        "  1 co-author words without capital initials\n"
                        "  1 initials with small letters\n"
                        "  1 commas inside co-author words\n"
                        "  1 lines that are no tag\n")});

  // The file itself: lines like the tag that are not read, line ends,
  // Ctrl-Z bytes, marks, joins, bytes that are not UTF-8, NUL bytes; each
  // at the line an editor shows (the join and the Ctrl-Z run end no line
  // there).
  add({.name = "whfix_the_file",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  " [White \"Alpha, B. GammaCD\"]\r\n"
                  "[white \"Alpha, B. GammaCD\"]\r\n"
                  "[White\t\"Alpha, B. GammaCD\"]\r\n"
                  "1. e4 1-0[Event \"x\"]\r\n"
                  "Брон\r\n"
                  "Kov\xE1"
                  "cs\n"
                  "a\x1a"
                  "b\r\n"
                  "\xEF\xBB\xBF[Site \"?\"]\r\n" +
                      std::string("x\0y\r\n", 5)}},
       .status = 2,
       .console =
           CrLf("in.pgn:1: looks like a [White \"...\"] line, but has a blank before its "
                "bracket; a run copies it unchanged, uncounted: \" [White \\\"Alpha, B. "
                "GammaCD\\\"]\"\n"
                "in.pgn:2: looks like a [White \"...\"] line, but has another letter case; a "
                "run copies it unchanged, uncounted: \"[white \\\"Alpha, B. GammaCD\\\"]\"\n"
                "in.pgn:3: looks like a [White \"...\"] line, but has a tab in place of the "
                "blank; a run copies it unchanged, uncounted: \"[White\\x09\\\"Alpha, B. "
                "GammaCD\\\"]\"\n"
                "in.pgn:4: a tag follows the result at once (files joined without a line "
                "end); a run ends the line after the result\n"
                "in.pgn:6: bytes that are not UTF-8 in a file that is UTF-8 otherwise (a "
                "guess: text of another code page pasted in)\n"
                "in.pgn:6: this line ends in LF, the lines before in CR LF (mixed line ends; "
                "a run writes CR LF everywhere)\n"
                "in.pgn:7: Ctrl-Z bytes end this line (two DOS files joined?); a run ends the "
                "line there and leaves them out\n"
                "in.pgn:8: a byte order mark begins this line (a file saved by a Windows "
                "editor joined here); a run keeps it in front of the line\n"
                "in.pgn:9: 1 NUL byte(s) in this line\n") +
           Found("  3 lines that look like the tag but are not read\n"
                 "  1 places where files were joined\n"
                 "  1 lines with bytes that are not UTF-8\n"
                 "  1 files with mixed line ends\n"
                 "  1 Ctrl-Z bytes inside the file\n"
                 "  1 byte order marks inside the file\n"
                 "  1 lines with NUL bytes\n") +
           CrLf("Line ends of in.pgn: 8 CR LF, 0 CR, 1 LF\n"
                "Note: a run writes CR LF in place of the LF that ends 1 line (every line of "
                "new.pgn ends in CR LF).\n")});

  // On joined files and lone CRs, LINE is the line grep -n and editors show:
  // both parts of a line a run splits carry its number (here grep -n gives
  // 3 for the first QQ, 4 for ZZ, 5 for the second QQ); evfix.txt alike.
  add({.name = "evfix_findings_at_the_lines_an_editor_shows",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[Event \"XY#1\"]\r\n\r\n1. e4 *[Event \"QQ#2\"]\r\n\r1. d4 1-0 [Event "
                  "\"ZZ\"]\r\n[Event \"QQ\"]\r\n"},
                 {"evfix.txt", "XY Example\rXY Again\r\n"}},
       .status = 2,
       .console =
           CrLf("evfix.txt:1: never used: line 1 has \"XY\" first\n"
                "in.pgn:3: a tag follows the result at once (files joined without a line end); "
                "a run ends the line after the result\n"
                "in.pgn:3: unknown source \"QQ\": not in evfix.txt, so a run keeps it and "
                "lists it as unknown\n"
                "in.pgn:4: this line ends in CR, the lines before in CR LF (mixed line ends; a "
                "run writes CR LF everywhere)\n"
                "in.pgn:4: a tag follows the result and blanks (files joined without a line "
                "end); a run ends the line after the blanks\n"
                "in.pgn:4: unknown source \"ZZ\": not in evfix.txt, so a run keeps it and "
                "lists it as unknown\n"
                "in.pgn:5: unknown source \"QQ\": not in evfix.txt, so a run keeps it and "
                "lists it as unknown\n") +
           Found("  1 entries never used\n"
                 "  2 places where files were joined\n"
                 "  3 unknown sources\n"
                 "  1 files with mixed line ends\n") +
           CrLf("Line ends of in.pgn: 5 CR LF, 1 CR, 0 LF\n"
                "Note: a run writes CR LF in place of the CR that ends 1 line (every line of "
                "new.pgn ends in CR LF).\n\n"
                "Unknown sources, most frequent first. Copy these lines into evfix.txt and\n"
                "put each full name in place of its /* comment */:\n"
                "QQ /* 2 times, first in line 3 */\n"
                "ZZ /* 1 time, first in line 4 */\n")});

  // The tag past a line's start, where no join splits the line: in a tag
  // line's tail, after another byte than a blank behind the result, in a
  // comment; a line like the tag is named as that alone.
  add({.name = "evfix_tags_inside_a_line",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[Event \"XY#1\"] [Event \"XY\"]\r\n1. e4 *, [Event \"XY#2\"]\r\n{a [Event "
                  "b}\r\n [Event \"x\"]\r\n1. d4 * [Event \"XY\"]\r\n"},
                 {"evfix.txt", kTable}},
       .status = 2,
       .console = CrLf("in.pgn:1: a tag inside a line: a run neither converts nor counts it\n"
                       "in.pgn:2: a tag inside a line: a run neither converts nor counts it\n"
                       "in.pgn:3: a tag inside a line: a run neither converts nor counts it\n"
                       "in.pgn:4: looks like a [Event \"...\"] line, but has a blank before its "
                       "bracket; a run copies it unchanged, uncounted: \" [Event \\\"x\\\"]\"\n"
                       "in.pgn:5: a tag follows the result and blanks (files joined without a line "
                       "end); a run ends the line after the blanks\n") +
                  Found("  3 tags inside a line\n"
                        "  1 lines that look like the tag but are not read\n"
                        "  1 places where files were joined\n")});

  // Changes a run makes without a word are shown with what it writes: the
  // blank in front of a value without a source (its "to long: " after it),
  // quotes and a last backslash escaped by the string rules, from the value
  // or from a full name; a quote the run drops with its word is no change.
  add({.name = "evfix_silent_changes_shown",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn", "[Event \"{#3}\"]\r\n[Event \"{" + std::string(55, 'r') +
                                "}\"]\r\n[Event \"QQ#1\"]\r\n[Event \"Q\"]\r\n[Event \"XY#1 "
                                "{\"a\"}\"]\r\n[Event \"XY#1 \"hi\" ZZ#2\"]\r\n"},
                 {"evfix.txt", kTable + "QQ \"Quoted\"\r\nZZ Zeta\r\nQ Q\\\r\n"}},
       .status = 2,
       .console = CrLf(
           "evfix.txt:4: the full name is in quotes: a run keeps them, written as \\\"\n"
           "evfix.txt:6: the full name holds a backslash: a run keeps it with the byte after it as "
           "one escape pair\n"
           "in.pgn:1: no word names a source: troubles.txt lists a bare \"unknown: \", and a run "
           "rebuilds the value without one: [Event \"{#3}\"] becomes [Event \" "
           "{#3}\"]\n"
           "in.pgn:2: no word names a source: troubles.txt lists a bare \"unknown: \", and a run "
           "rebuilds the value without one: [Event "
           "\"{rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr}\"] becomes [Event \" "
           "{rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr}\"]\n"
           "in.pgn:2: the rewritten tag [Event \" "
           "{rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr}\"] is 68 characters long "
           "from [ "
           "to ], over 50: listed as "
           "\"to long: \"\n"
           "in.pgn:3: the new value holds a \" or ends in a \\ outside an escape pair: a run "
           "escapes it (\\\" or \\\\) to keep the PGN string whole: [Event \"QQ#1\"] becomes "
           "[Event \"\\\"Quoted\\\"#1\"]\n"
           "in.pgn:4: the new value holds a \" or ends in a \\ outside an escape pair: a run "
           "escapes it (\\\" or \\\\) to keep the PGN string whole: [Event \"Q\"] becomes [Event "
           "\"Q\\\\\"]\n"
           "in.pgn:5: the new value holds a \" or ends in a \\ outside an escape pair: a run "
           "escapes it (\\\" or \\\\) to keep the PGN string whole: [Event \"XY#1 {\"a\"}\"] "
           "becomes [Event \"Example Chess Review#1 {\\\"a\\\"}\"]\n"
           "in.pgn:6: a run keeps only the last word that names a source (and the last award) and "
           "drops \"XY#1\", \"\"hi\"\": [Event \"XY#1 \"hi\" ZZ#2\"] becomes [Event \"Zeta#2\"]\n"
           "\n"
           "Found:\n"
           "  2 full names in quotes or with a backslash\n"
           "  2 values without a source\n"
           "  1 lines over 50 characters\n"
           "  3 values a run escapes\n"
           "  1 values whose words a run drops\n")});
  // An empty value stays as it is; blanks alone are dropped.
  add({.name = "evfix_values_of_blanks_without_a_source",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn", "[Event \"\"]\r\n[Event \"  \"]\r\n"}, {"evfix.txt", kTable}},
       .status = 2,
       .console = CrLf("in.pgn:1: no word names a source: troubles.txt lists a bare \"unknown: \"\n"
                       "in.pgn:2: no word names a source: troubles.txt lists a bare \"unknown: \", "
                       "and a run rebuilds the value without one: [Event \"  \"] becomes [Event "
                       "\"\"]\n") +
                  Found("  2 values without a source\n")});
  // Three White values give two findings. In the first, the quotes around Mirage become \" pairs.
  // In the second, the co-author word "X"Y splits into the surname "X", written with escaped
  // quotes after Havel_, and the initial Y, appended after B._. The third already holds the escape
  // pair \" inside A\"b, so it gets no new escape and the summary counts only 2 values.
  add({.name = "whfix_escapes_shown",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[White \"\"Mirage\"\"]\r\n[White \"Havel, B. \"X\"Y\"]\r\n[White "
                  "\"A\\\"b, C.\"]\r\n"}},
       .status = 2,
       .console = CrLf("in.pgn:1: the new value holds a \" or ends in a \\ outside an escape pair: "
                       "a run escapes it (\\\" or \\\\) to keep the PGN string whole: [White "
                       "\"\"Mirage\"\"] becomes [White \"\\\"Mirage\\\"\"]\n"
                       "in.pgn:2: the new value holds a \" or ends in a \\ outside an escape pair: "
                       "a run escapes it (\\\" or \\\\) to keep the PGN string whole: [White "
                       "\"Havel, B. \"X\"Y\"] becomes [White \"Havel_\\\"X\\\", B._Y\"]\n"
                       "\n"
                       "Found:\n"
                       "  2 values a run escapes\n")});

  // Unknown sources that no line of evfix.txt can give are kept out of the
  // lines to paste, each with its reason.
  const std::string mark = "\xEF\xBB\xBF";
  add({.name = "evfix_unknown_sources_that_cannot_be_entries",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn", "[Event \"a/*\"]\r\n[Event \"\x01QQ\"]\r\n[Event \"" + mark +
                                "Q\"]\r\n[Event \"QQ#1\"]\r\n"},
                 {"evfix.txt", "XY Example\r\n"}},
       .status = 2,
       .console =
           CrLf("in.pgn:1: unknown source \"a/*\": not in evfix.txt, so a run keeps it and lists "
                "it as unknown\n"
                "in.pgn:2: unknown source \"QQ\": not in evfix.txt, so a run keeps it and lists it "
                "as unknown\n"
                "in.pgn:3: a byte order mark inside the line; a run keeps it as text\n"
                "in.pgn:3: unknown source \"" +
                mark +
                "Q\": not in evfix.txt, so a run keeps it and lists it as unknown\n"
                "in.pgn:4: unknown source \"QQ\": not in evfix.txt, so a run keeps it and lists it "
                "as unknown\n"
                "\n"
                "Found:\n"
                "  4 unknown sources\n"
                "  1 byte order marks inside the file\n"
                "\n"
                "Unknown sources, most frequent first. Copy these lines into evfix.txt and\n"
                "put each full name in place of its /* comment */:\n"
                "QQ /* 2 times, first in line 2 */\n"
                "\n"
                "Unknown sources that evfix.txt cannot hold as an abbreviation (a word of a\n"
                "title or remark taken for the source? mend the value):\n"
                "\"a/*\" (1 time, first in line 1): it holds /*, which makes a line of evfix.txt a "
                "comment\n"
                "\"" +
                mark +
                "Q\" (1 time, first in line 3): it begins with a byte order mark, which evfix.txt "
                "leaves out\n")});

  // evfix.txt and the database in different encodings: named at the first
  // line where a run writes a full name of the one into the other.
  const std::string utf8Name = "Journal de Gen\xC3\xA8ve";
  // This is the same full name with è as the single byte E8, as a one-byte code page writes it;
  // utf8Name writes it as the two bytes C3 A8. Each of the two rows below puts one of them into
  // evfix.txt and gives the database the other encoding.
  const std::string latin1Name = "Journal de Gen\xE8ve";
  add({.name = "evfix_utf8_table_latin1_database",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[Event \"XY#1\"]\r\n[White \"Ch\xE9ron, A.\"]\r\n[Event \"JdG#249\"]\r\n[Event "
                  "\"JdG#250\"]\r\n"},
                 {"evfix.txt", "JdG " + utf8Name + "\r\nXY Example\r\n"}},
       .status = 2,
       .console =
           CrLf("in.pgn:3: evfix.txt is in UTF-8, the database in another code page (a guess: "
                "Latin-1 or Windows-1252): from this line on a run writes full names such as \"" +
                utf8Name +
                "\" of the one into the other, and new.pgn holds both (save both files in one "
                "encoding)\n"
                "\n"
                "Found:\n"
                "  1 files of different encodings\n")});
  add({.name = "evfix_latin1_table_utf8_database",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[Event \"XY#1\"]\r\n[White \"\xD0\x91\xD1\x80\xD0\xBE\xD0\xBD, "
                  "A.\"]\r\n[Event \"JdG#249\"]\r\n"},
                 {"evfix.txt", "JdG " + latin1Name + "\r\nXY Example\r\n"}},
       .status = 2,
       .console =
           CrLf("in.pgn:3: evfix.txt is in another code page (a guess: Latin-1 or Windows-1252), "
                "the database in UTF-8: from this line on a run writes full names such as \"" +
                latin1Name +
                "\" of the one into the other, and new.pgn holds both (save both files in one "
                "encoding)\n"
                "\n"
                "Found:\n"
                "  1 files of different encodings\n")});

  // UTF-16 is a finding of the check, which goes on where it can.
  add({.name = "utf16_database",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn", std::string("\xFF\xFE[\0W\0", 6)}},
       .status = 2,
       .console = CrLf("in.pgn:1: Input PGN database is UTF-16, save it as UTF-8 (a run stops "
                       "here)\n") +
                  Found("  1 UTF-16 files\n")});
  // A database of LF line ends has nothing to report, but the check notes
  // that every line of new.pgn will end in CR LF.
  add({.name = "whfix_lf_database_noted",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn", "[White \"Alpha, B.\"]\n\n1. e4 *\n"}},
       .console = CrLf("Nothing to report.\n"
                       "Note: a run writes CR LF in place of the LF that ends 3 lines (every line "
                       "of new.pgn ends in CR LF).\n")});
  // Without a mark alike, not as lines of NUL bytes.
  add({.name = "utf16_database_without_a_mark",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn", std::string("[\0W\0h\0i\0t\0e\0\r\0\n\0", 16)}},
       .status = 2,
       .console = CrLf("in.pgn:1: Input PGN database is UTF-16, save it as UTF-8 (a run stops "
                       "here)\n") +
                  Found("  1 UTF-16 files\n")});
  // A UTF-16 evfix.txt, starting with FF FE, is a finding at its first line with status 2, not a
  // status 1 stop as a missing table is. The message says the database is still checked without
  // the table, and the expected console shows nothing further from kSmallEvent.
  add({.name = "utf16_conversion_file",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn", kSmallEvent}, {"evfix.txt", std::string("\xFF\xFEX\0Y\0", 6)}},
       .status = 2,
       .console = CrLf("evfix.txt:1: evfix.txt is UTF-16, save it as UTF-8 (a run stops here; "
                       "the database is checked without the table)\n") +
                  Found("  1 UTF-16 files\n")});

  // A line of many words gives one finding a kind, naming five words and
  // counting the rest, and shows the line by its start: the report grows
  // with the lines, not with their length.
  {
    // Two hundred co-author words "xy", 600 bytes in all; none ends in a capital, so every one of
    // them falls under the "no capital initials" kind.
    std::string words;
    // Each step adds "xy" with its blank, so words ends in a blank and the comma words follow it
    // directly.
    for (int i = 0; i < 200; ++i) words += "xy ";
    const std::string line = "[White \"Ab, C. " + words + "De,F Gh,I\"]";
    // The report shows a line by its first 300 bytes, the 15 before the words plus 285 of the
    // words, then counts what it leaves out: 626 minus 300 is 326.
    const std::string read = "[White \"Ab, C. " + words.substr(0, 285) + "... (326 more bytes)";
    // The rewritten line starts with [White "Ab and then one _x per co-author word, because a run
    // takes y as each word's initials and joins the surname part x with an underscore.
    std::string written = "[White \"Ab";
    for (int i = 0; i < 200; ++i) written += "_x";
    written = written.substr(0, 300) + "... (528 more bytes)";
    // These are the first five of the 200 words, each with the initials "y" that a run takes from
    // its last character; the message counts the other 195 instead of naming them.
    const std::string five =
        "\"xy\" (initials \"y\"), \"xy\" (initials \"y\"), \"xy\" (initials "
        "\"y\"), \"xy\" (initials \"y\"), \"xy\" (initials \"y\")";
    add({.name = "whfix_long_line_gives_one_short_finding_a_kind",
         .program = wh,
         .args = kCheckArgs,
         .files = {{"in.pgn", line + "\r\n"}},
         .status = 2,
         .console = CrLf("in.pgn:1: the co-author words " + five +
                         " and 195 more end in no capital initials: a run takes the last "
                         "character of each as its initials: " +
                         read + " becomes " + written +
                         "\n"
                         "in.pgn:1: a comma inside the co-author words \"De,F\", \"Gh,I\": a run "
                         "keeps them in the surnames: " +
                         read + " becomes " + written + "\n") +
                    Found("  1 co-author words without capital initials\n"
                          "  1 commas inside co-author words\n")});
  }

  // Lines a PGN reader takes for the tag and a run does not read: no blank
  // after the name, a blank after the bracket, a second byte order mark
  // where a run takes one off.
  add({.name = "evfix_tag_look_alikes",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[Event\"XY#1\"]\r\n"
                  "[ Event \"XY#2\"]\r\n"
                  "[event\t\"XY\"]\r\n"
                  "[EventDate \"2026\"]\r\n"
                  "1. e4 *\r\n"
                  "\xEF\xBB\xBF\xEF\xBB\xBF[Event \"XY#3\"]\r\n"},
                 {"evfix.txt", kTable}},
       .status = 2,
       .console = CrLf("in.pgn:1: looks like a [Event \"...\"] line, but has no blank after the "
                       "name; a run copies it unchanged, uncounted: \"[Event\\\"XY#1\\\"]\"\n"
                       "in.pgn:2: looks like a [Event \"...\"] line, but has a blank after its "
                       "bracket; a run copies it unchanged, uncounted: \"[ Event \\\"XY#2\\\"]\"\n"
                       "in.pgn:3: looks like a [Event \"...\"] line, but has another letter case "
                       "and a tab in place of the blank; a run copies it unchanged, uncounted: "
                       "\"[event\\x09\\\"XY\\\"]\"\n"
                       "in.pgn:6: a byte order mark begins this line (a file saved by a Windows "
                       "editor joined here); a run keeps it in front of the line\n"
                       "in.pgn:6: a byte order mark inside the line; a run keeps it as text\n"
                       "in.pgn:6: looks like a [Event \"...\"] line, but has a second byte order "
                       "mark before its bracket; a run copies it unchanged, uncounted: "
                       "\"\\xEF\\xBB\\xBF[Event \\\"XY#3\\\"]\"\n") +
                  Found("  4 lines that look like the tag but are not read\n"
                        "  2 byte order marks inside the file\n")});
  // This is the whfix side of a look-alike with no blank after the name. [WhiteElo "2500"] is
  // another tag whose name merely starts with White and yields no finding, so the summary counts
  // one line.
  add({.name = "whfix_tag_look_alike_without_a_blank",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn", "[White\"Ab, C. DeF\"]\r\n[WhiteElo \"2500\"]\r\n"}},
       .status = 2,
       .console = CrLf("in.pgn:1: looks like a [White \"...\"] line, but has no blank after the "
                       "name; a run copies it unchanged, uncounted: "
                       "\"[White\\\"Ab, C. DeF\\\"]\"\n") +
                  Found("  1 lines that look like the tag but are not read\n")});

  // A database that is the output file, by its name or a link: the run's
  // certain stop, said before it writes.
  const struct {
    // The row's name. It views a string literal, which lasts the whole program, so the row can
    // keep it after outputs, a local of AddCheck, is gone.
    std::string_view name;
    // The database file: the row creates it with kSmallWhite, passes it after --check and starts
    // the expected message with it. So the finding names new.pgn in the first entry and in.pgn in
    // the two link entries.
    std::string database;
    // Prepares the folder before the run. The two link entries build it with Symlink and HardLink
    // from in.pgn and new.pgn; the first entry, whose database is itself named new.pgn, leaves it
    // empty.
    std::function<void(const fs::path&)> arrange;
    // The files expected afterwards. The link entries expect new.pgn still to hold kSmallWhite,
    // and the first entry lists none.
    std::map<std::string, FileState> after;
  } outputs[] = {
      {"database_named_new_pgn", "new.pgn", {}, {}},
      {"new_pgn_a_symbolic_link_to_the_database",
       "in.pgn",
       Symlink("in.pgn", "new.pgn"),
       {{"new.pgn", kSmallWhite}}},
      {"new_pgn_a_hard_link_to_the_database",
       "in.pgn",
       HardLink("in.pgn", "new.pgn"),
       {{"new.pgn", kSmallWhite}}},
  };
  // Adds one row per entry; the rows differ only in name, database, arrange callback and expected
  // files. Each is a stop that a run would meet, and the check reports it as one finding with
  // status 2 instead.
  for (const auto& output : outputs) {
    // Every entry's console starts with its own database name and ends with the same summary of
    // one stop of a run.
    add({.name = output.name,
         .program = wh,
         .args = {"--check", output.database},
         .files = {{output.database, kSmallWhite}},
         .arrange = output.arrange,
         .status = 2,
         .console = CrLf(output.database +
                         ":1: this file is the new.pgn a run writes: a run stops with \"Cannot "
                         "create new.pgn.\" and writes nothing\n") +
                    Found("  1 stops of a run\n"),
         .after = output.after});
  }
  // This is the evfix counterpart for troubles.txt, which a run writes beside new.pgn. The message
  // differs from the new.pgn stops because a run would first make new.pgn empty and only then stop
  // on troubles.txt. The check again reports it as one stop with status 2.
  add({.name = "evfix_database_named_troubles_txt",
       .program = ev,
       .args = {"--check", "troubles.txt"},
       .files = {{"troubles.txt", "[Event \"XY#1\"]\r\n"}, {"evfix.txt", kTable}},
       .status = 2,
       .console = CrLf("troubles.txt:1: this file is the troubles.txt of the current folder: a "
                       "run makes new.pgn empty, then stops with \"Cannot create "
                       "troubles.txt.\"\n") +
                  Found("  1 stops of a run\n")});

  // Findings in file order: a line of another code page before the first
  // UTF-8 line is judged by the whole file at once.
  add({.name = "not_utf8_line_reported_in_file_order",
       .program = wh,
       .args = kCheckArgs,
       .files = {{"in.pgn", std::string("caf\xE9\r\n1. e4 \0 *\r\n\xD0\x91\r\n", 21)}},
       .status = 2,
       .console = CrLf("in.pgn:1: bytes that are not UTF-8 in a file that is UTF-8 otherwise (a "
                       "guess: text of another code page pasted in)\n"
                       "in.pgn:2: 1 NUL byte(s) in this line\n") +
                  Found("  1 lines with bytes that are not UTF-8\n"
                        "  1 lines with NUL bytes\n")});

  // What a run drops, exactly: the source of a split word whose suffix
  // stays, a word once, an award alone; the long tag without its tail.
  add({.name = "evfix_what_a_run_drops_exactly",
       .program = ev,
       .args = kCheckArgs,
       .files = {{"in.pgn",
                  "[Event \"XY#1 AB\"]\r\n"
                  "[Event \"XY#1.p AB#2.c\"]\r\n"
                  "[Event \"AB#1.p 2.c\"]\r\n"
                  "[Event \"AB#123 {a-remark-that-is-long-enough}\"] ; note\r\n"},
                 {"evfix.txt", kTable}},
       .status = 2,
       .console = CrLf("in.pgn:1: a run keeps only the last word that names a source (and the "
                       "last award) and drops \"XY\" of \"XY#1\": [Event \"XY#1 AB\"] becomes "
                       "[Event \"Alpha Bulletin#1\"]\n"
                       "in.pgn:2: a run keeps only the last word that names a source (and the "
                       "last award) and drops \"XY#1.p\": [Event \"XY#1.p AB#2.c\"] becomes "
                       "[Event \"Alpha Bulletin#2.c AB#2.c\"]\n"
                       "in.pgn:3: a run keeps only the last word that names a source (and the "
                       "last award) and drops \"AB#1.p\" as the award: [Event \"AB#1.p 2.c\"] "
                       "becomes [Event \"Alpha Bulletin#1.p 2.c\"]\n"
                       "in.pgn:4: the rewritten tag [Event \"Alpha Bulletin#123 "
                       "{a-remark-that-is-long-enough}\"] is 59 characters long from [ to ], over "
                       "50: listed as \"to long: \"\n") +
                  Found("  3 values whose words a run drops\n"
                        "  1 lines over 50 characters\n")});
}

// Building this constant during static initialization registers AddCheck under the name "Check".
// CaseTable then calls AddCheck once, placing the group by that name among the others, and it
// exits with status 2 if another group is also named "Check".
const RegisteredGroup kGroup("Check", AddCheck);

}  // namespace

}  // namespace velmora
