// fixtures.h: the databases, conversion files and texts that the end-to-end
// cases share, one definition each. Texts the programs write (banner,
// summaries, reports) are in e2e_case.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/io/line_writer.h"
#include "e2e/e2e_case.h"

using namespace std::string_literals;

namespace velmora {

inline constexpr std::size_t kBlock = velmora::kWriteBufferSize;

inline const std::string kEarlierNew = "earlier new.pgn\r\n";
inline const std::string kEarlierTroubles = "earlier troubles\r\n";

// ---- Databases and conversion files ----

inline const std::string kWhiteIn = "[White \"Alpha, B. GammaCD\"]\r\n";
inline const std::string kWhiteOut = "[White \"Alpha_Gamma, B._CD\"]\r\n";

struct Database {
  std::string input;
  std::string output;
};

// `count` White lines; each becomes one line of kWhiteOut in new.pgn.
Database WhiteLines(int count);

// The White line during which the `blocks`-th buffer-full of new.pgn is
// handed over: the first whose output reaches that many buffers.
int LineFillingBlocks(std::size_t blocks);

std::string Progress(int studies);

// `text` with every "\n" made `end`.
std::string WithEnds(const std::string& text, const std::string& end);

// A database that touches every rule of the copy: mixed line ends, bytes of
// every kind, lines that only look like White lines, a blank after a bracket,
// and Ctrl-Z bytes inside a line and at the end.
inline const std::string kMixedInput =
    "[Event \"XY 1990\"]\r\n"
    "[White \"Alpha, B. GammaCD\"]\r\n"
    "[Black \"Draw\"]\n"
    "[White \"Alpha, B.\"]\r"
    "[WhiteTitle \"x\"]\r\n"
    " [White \"Alpha, B. GammaCD\"]\r\n"
    "[white \"Alpha, B. GammaCD\"]\r\n"
    "[White \"\"]\r\n"
    "[White \"Alpha, B. Delta\"] \r\n"
    "\r\n"
    "1.e4 \xe9\xff\x01\t\x00 e5 *\r\n"
    "1.e4 *\x1a"
    "[White \"  Alpha,   B.  GammaCD  \"]\x1a\r\n"
    "\x1a"s;
inline const std::string kMixedOutput =
    "[Event \"XY 1990\"]\r\n"
    "[White \"Alpha_Gamma, B._CD\"]\r\n"
    "[Black \"Draw\"]\r\n"
    "[White \"Alpha, B.\"]\r\n"
    "[WhiteTitle \"x\"]\r\n"
    " [White \"Alpha, B. GammaCD\"]\r\n"
    "[white \"Alpha, B. GammaCD\"]\r\n"
    "[White \"\"]\r\n"
    "[White \"Alpha_Delt, B._a\"] \r\n"
    "\r\n"
    "1.e4 \xe9\xff\x01\t\x00 e5 *\r\n"
    "1.e4 *\r\n"
    "[White \"Alpha_Gamma, B._CD\"]\r\n"s;

// Every kind of line end, Ctrl-Z bytes that are left out and a Ctrl-Z run
// that ends a line, for reads that cut them apart.
inline const std::string kMixedEnds =
    "a\r\r\nb\nc\rd\r\n[White \"Alpha, B. GammaCD\"]\r\n\r\n[White \"Alpha,\"]\r"
    "\x00\t\xff\r\x1a\nx\x1a\x1a[White \"Alpha, B. XYZ\"]\r\n\x1a"s;
inline const std::string kMixedEndsOut =
    "a\r\n\r\nb\r\nc\r\nd\r\n[White \"Alpha_Gamma, B._CD\"]\r\n\r\n[White \"Alpha\"]\r\n"
    "\x00\t\xff\r\nx\r\n[White \"Alpha_, B._XYZ\"]\r\n"s;

inline const std::string kSmallWhite = "[White \"Alpha, B. GammaCD\"]\r\n[Black \"x\"]\r\n";
inline const std::string kSmallWhiteOut = "[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"x\"]\r\n";

inline const std::string kWhfixUsage = CrLf(
    "using: Whfix <input PGN name>\n"
    "       output is new.pgn\n"
    "       Whfix -o <output PGN name> <input PGN name>\n"
    "       writes the output there instead of new.pgn\n"
    "       Whfix --check <input PGN name>\n"
    "       reports what a conversion would do, writes no file\n");
inline const std::string kEvfixUsage = CrLf(
    "using: Evfix <input PGN name>\n"
    "       output is new.pgn\n"
    "       and troubles.txt is created with problems description\n"
    "       Evfix -o <output PGN name> <input PGN name>\n"
    "       writes the output there instead of new.pgn\n"
    "       Evfix --check <input PGN name>\n"
    "       reports what a conversion would do, writes no file\n");

// The conversion file of the Event examples (as in the evfix manual page): a
// comment, an entry with blanks around its name, an empty name and a
// repeated source.
inline const std::string kExampleTable =
    "/* the sources of the examples\r\n"
    "XY Example Chess Review\r\n"
    "ABC  Alpha Bulletin   \r\n"
    "QR \r\n"
    "QR Quiet Review\r\n"
    "XY Other Review /* a remark\r\n";

inline const std::string kTable = "/* sources\r\nXY Example Chess Review\r\nAB Alpha Bulletin\r\n";
inline const std::string kSmallEvent = "[Event \"XY\"]\r\n[Event \"QQ\"]\r\n";
inline const std::string kSmallEventOut = "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n";
inline const std::string kSmallEventProblems = "unknown: QQ\r\n";

// Event lines whose source is a long unknown word: each gives an "unknown: "
// and a "to long: " line, so troubles.txt fills its buffer about twice as
// fast as new.pgn.
struct ProblemDatabase {
  std::string input;
  std::string problems;
};
ProblemDatabase LongUnknownEvents(int count);

// ---- The Windows-only cases ----

// A whole game around one White line, and one entry of a conversion file.
inline const std::string kWhiteGame =
    "[Event \"NoS\"]\r\n[White \"Alpha, B. GammaCD\"]\r\n1.e4 *\r\n";
inline const std::string kWhiteGameOut =
    "[Event \"NoS\"]\r\n[White \"Alpha_Gamma, B._CD\"]\r\n1.e4 *\r\n";
inline const std::string kOneEntryTable = "XY Example Chess Review\r\n";
inline const std::string kEarlierFile = "earlier\r\n";

}  // namespace velmora
