// gen_studies.cpp: writes a study database of a given size in the Velmora
// conventions, and the conversion file evfix.txt whose sources it uses, for
// the benchmarks. The same arguments always give the same bytes.
//
//   gen_studies DATABASE MEGABYTES EVFIX_TXT ENTRIES [SEED]
//   gen_studies --long-line DATABASE LINE_MEGABYTES
//
// A database holds studies of about ten tag lines (Event with source, suffix,
// award and remarks; Site; Date; White with co-authors; FEN; ...), an empty
// line, a few lines of movetext and another empty line, every line ending in
// CR LF. About 3 in 100 Event values name a source missing from evfix.txt.
// With --long-line the database holds a few studies around one movetext line
// of the given size, to show how a long line is handled.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Decimal, not binary: a MEGABYTES argument of 5 asks for 5,000,000 bytes, not 5 × 2^20.
constexpr std::uint64_t kMegabyte = 1000 * 1000;

// xorshift64*: small, fast and the same on every machine.
class Random {
 public:
  // Doubling and adding one makes the state odd, so it is never zero; a xorshift state of zero
  // would stay zero for good. A seed of 0 starts from 1, and a seed of 1 starts from 3.
  explicit Random(std::uint64_t seed) : state(seed * 2 + 1) {}
  std::uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  }
  // A number from 0 to n - 1.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>((Next() >> 11) % n); }
  // Both ends are included. Between(2, 4) calls Below(3), which gives 0 to 2, so the result is 2
  // to 4.
  std::size_t Between(std::size_t low, std::size_t high) { return low + Below(high - low + 1); }
  // True in p of 100 draws. Percent(0) is never true and Percent(100) is always true.
  bool Percent(std::size_t p) { return Below(100) < p; }

 private:
  std::uint64_t state;
};

const char* const kNameWords[] = {
    "Chess",   "Review",    "Bulletin",   "Problem",     "Monthly",   "Gazette",  "Studies",
    "Endgame", "Tourney",   "Magazine",   "Quiet",       "Northern",  "Southern", "Courier",
    "Weekly",  "Chronicle", "Journal",    "Herald",      "Sunday",    "Memorial", "Cup",
    "Olympic", "Club",      "Federation", "Anniversary", "Composing", "Solving"};
const char* const kSurnames[] = {
    "Alpha",     "Gamma",  "Delta",     "Kovacs",  "Mitrofanov", "Troitzky",
    "Kasparyan", "Rinck",  "Liburkin",  "Gurvich", "Pogosyants", "Nadareishvili",
    "Olsen",     "Havel",  "Cerny",     "Bron",    "Gorgiev",    "Korolkov",
    "Platov",    "Kubbel", "Herbstman", "Seleznev"};
const char* const kSites[] = {"?", "Moscow", "Tbilisi", "Prague", "Budapest", "Riga", "Leningrad"};
const char* const kRemarks[] = {"{corr.}", "{version}", "{v2}", "@w", "{after}", "@ded"};
const char* const kAwards[] = {".p", ".hm", ".c"};
const char* const kPieces = "KQRBNPkqrbnp";
const char* const kFiles = "abcdefgh";

std::string Capitals(Random& random, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('A' + random.Below(26));
  return text;
}

// Entry i of evfix.txt gets an abbreviation and a full name of these
// lengths, so tables of 10 and of 4000 entries give Event lines of the same
// lengths and the same share of long lines.
constexpr std::size_t kAbbreviationLengths[] = {2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
// The index goes in step with kAbbreviationLengths, because both take the entry's position modulo
// 10. Entry 7, say, gets a 4-letter abbreviation and a 29-byte full name.
constexpr std::size_t kFullNameLengths[] = {10, 14, 17, 20, 22, 24, 26, 29, 32, 36};

// An abbreviation: a capital, then small or capital letters.
std::string Abbreviation(Random& random, std::size_t length) {
  // The first byte is always a capital. Each later byte is one of 52 letters: 0 to 25 map to 'a'
  // to 'z', and 26 to 51 map to 'A' to 'Z'.
  std::string text(1, static_cast<char>('A' + random.Below(26)));
  while (text.size() < length) {
    const std::size_t c = random.Below(52);
    text += static_cast<char>(c < 26 ? 'a' + c : 'A' + c - 26);
  }
  return text;
}

// Words are added until the name reaches `length`, then it is cut to that length, so the last word
// may be clipped. For length 6, "Chess" (5 bytes) grows to "Chess Cup" and is cut to "Chess ".
// That trailing blank becomes 's', giving "Chesss", so no name ends in a blank.
std::string FullName(Random& random, std::size_t length) {
  std::string name;
  while (name.size() < length) {
    if (!name.empty()) name += ' ';
    name += kNameWords[random.Below(std::size(kNameWords))];
  }
  name.resize(length);
  if (name.back() == ' ') name.back() = 's';
  return name;
}

struct Sources {
  std::vector<std::string> known;
  std::vector<std::string> unknown;
};

// All draws come from the one stream in a fixed order: the known abbreviations, then the unknown
// ones, then the full names as lines are written. A seed therefore fixes the whole file. `taken`
// holds both lists, so no unknown abbreviation equals a known one, and no Event value drawn from
// the unknown list can match evfix.txt.
Sources WriteConversionFile(const char* path, std::size_t entries, Random& random) {
  Sources sources;
  std::unordered_set<std::string> taken;
  while (sources.known.size() < entries) {
    const std::size_t i = sources.known.size() % std::size(kAbbreviationLengths);
    std::string abbreviation = Abbreviation(random, kAbbreviationLengths[i]);
    // When a draw repeats an abbreviation, insert gives false and nothing is pushed. known.size()
    // then stays the same, so the next draw keeps the same length slot.
    if (taken.insert(abbreviation).second) sources.known.push_back(abbreviation);
  }
  while (sources.unknown.size() < 50) {
    std::string abbreviation = Abbreviation(random, random.Between(2, 4));
    if (taken.insert(abbreviation).second) sources.unknown.push_back(abbreviation);
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    std::exit(1);
  }
  // Each line of the file, the opening comment included, ends in CR LF, as in the database.
  std::fputs("/* evfix.txt for the benchmarks: abbreviation, a space, the full name\r\n", file);
  for (std::size_t i = 0; i < sources.known.size(); ++i) {
    const std::size_t length = kFullNameLengths[i % std::size(kFullNameLengths)];
    std::fprintf(file, "%s %s\r\n", sources.known[i].c_str(), FullName(random, length).c_str());
  }
  std::fclose(file);
  return sources;
}

std::string EventValue(Random& random, const Sources& sources) {
  // With ENTRIES of 0 the known list is empty, so every Event value names an unknown source.
  const bool unknown = random.Percent(3) || sources.known.empty();
  const std::vector<std::string>& pool = unknown ? sources.unknown : sources.known;
  // The source may gain three optional parts: a number after '#' or '-' (half the time), an award
  // such as " 3.hm" (30 in 100), and a remark (12 in 100). An example is "Ab#42 3.hm {v2}".
  std::string value = pool[random.Below(pool.size())];
  if (random.Percent(50)) {
    value += random.Percent(70) ? "#" : "-";
    value += std::to_string(random.Between(1, 999));
  }
  if (random.Percent(30)) {
    value += ' ';
    value += std::to_string(random.Between(1, 6));
    value += kAwards[random.Below(std::size(kAwards))];
  }
  if (random.Percent(12)) {
    value += ' ';
    value += kRemarks[random.Below(std::size(kRemarks))];
  }
  return value;
}

std::string WhiteValue(Random& random) {
  std::string value = kSurnames[random.Below(std::size(kSurnames))];
  value += ", ";
  // One or two initials, each a capital and a dot, give "K." or "K.B.". In 40 of 100 values, one
  // or two co-authors follow. Each is a blank, a surname and one or two capitals with no
  // separator, such as " KubbelAB".
  for (std::size_t i = random.Between(1, 2); i > 0; --i) value += Capitals(random, 1) + ".";
  const std::size_t coauthors = random.Percent(60) ? 0 : random.Between(1, 2);
  for (std::size_t i = 0; i < coauthors; ++i) {
    value += ' ';
    value += kSurnames[random.Below(std::size(kSurnames))];
    value += Capitals(random, random.Between(1, 2));
  }
  return value;
}

// Each square holds a piece in 12 of 100 draws. Runs of empty squares are counted and written as
// one digit, either before the next piece or at the rank's end. A rank of two empty squares, a
// piece and five empty squares gives "2K5". A rank with no piece gives "8".
std::string Fen(Random& random) {
  std::string fen;
  for (int rank = 0; rank < 8; ++rank) {
    if (rank > 0) fen += '/';
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      if (random.Percent(12)) {
        if (empty > 0) fen += static_cast<char>('0' + empty);
        empty = 0;
        fen += kPieces[random.Below(12)];
      } else {
        ++empty;
      }
    }
    if (empty > 0) fen += static_cast<char>('0' + empty);
  }
  fen += random.Percent(70) ? " w - - 0 1" : " b - - 0 1";
  return fen;
}

std::string Move(Random& random) {
  std::string move;
  // Only the first five letters of kPieces are drawn here, so a move is a capital piece letter or
  // none, then a square.
  if (random.Percent(60)) move += kPieces[random.Below(5)];
  move += kFiles[random.Below(8)];
  move += static_cast<char>('1' + random.Below(8));
  if (random.Percent(8)) move += '+';
  return move;
}

void Line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

void Tag(std::string& out, const char* name, const std::string& value) {
  out += '[';
  out += name;
  out += " \"";
  out += value;
  out += "\"]\r\n";
}

void Study(std::string& out, Random& random, const Sources& sources) {
  // Drawn once, so Black, Result and the movetext's closing result always agree.
  const bool win = random.Percent(60);
  Tag(out, "Event", EventValue(random, sources));
  Tag(out, "Site", kSites[random.Below(std::size(kSites))]);
  Tag(out, "Date", std::to_string(random.Between(1851, 2025)) + ".??.??");
  Tag(out, "Round", "?");
  Tag(out, "White", WhiteValue(random));
  Tag(out, "Black", win ? "Win" : "Draw");
  Tag(out, "Result", win ? "1-0" : "1/2-1/2");
  Tag(out, "SetUp", "1");
  Tag(out, "FEN", Fen(random));
  Tag(out, "PlyCount", std::to_string(random.Between(3, 60)));
  Line(out, "");
  const std::size_t moves = random.Between(3, 30);
  std::string line;
  for (std::size_t i = 1; i <= moves; ++i) {
    std::string pair = std::to_string(i) + "." + Move(random) + " " + Move(random);
    // A pair that would take the line past 78 bytes, counting its separating blank, first sends
    // the line so far. The result is appended after the loop without this test, so the last line
    // can be a few bytes longer.
    if (line.size() + pair.size() + 1 > 78) {
      Line(out, line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += pair;
  }
  line += win ? " 1-0" : " 1/2-1/2";
  Line(out, line);
  Line(out, "");
}

// A short write ends the program with status 1. Clearing the chunk lets the caller reuse its
// buffer.
void WriteOut(std::FILE* file, std::string& chunk) {
  if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
    std::perror("write");
    std::exit(1);
  }
  chunk.clear();
}

void Usage() {
  std::fputs(
      "usage: gen_studies DATABASE MEGABYTES EVFIX_TXT ENTRIES [SEED]\n"
      "       gen_studies --long-line DATABASE LINE_MEGABYTES\n",
      stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  // This mode uses a fixed seed of 7 and one made-up known and unknown source, and it writes no
  // evfix.txt. Here the sources only shape the Event values.
  if (argc >= 2 && std::string(argv[1]) == "--long-line") {
    if (argc != 4) Usage();
    Random random(7);
    Sources sources;
    sources.known = {"XY"};
    sources.unknown = {"QQ"};
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) Usage();
    std::string chunk;
    for (int i = 0; i < 3; ++i) Study(chunk, random, sources);
    // Tokens " N.move" are appended, with N running 1 to 97 from the byte count, until the line
    // holds exactly `length` bytes. The last token is cut to fit: with length 10 and 8 bytes
    // written, " 9.Ka1" becomes " 9".
    const std::uint64_t length = std::strtoull(argv[3], nullptr, 10) * kMegabyte;
    for (std::uint64_t written = 0; written < length;) {
      std::string pair = " " + std::to_string(written % 97 + 1) + "." + Move(random);
      if (written + pair.size() > length) pair.resize(length - written);
      chunk += pair;
      written += pair.size();
      // The chunk is written whenever it reaches 1 MiB, so a line of any size needs about that
      // much memory.
      if (chunk.size() >= 1 << 20) WriteOut(file, chunk);
    }
    // This ends the long line and adds the empty line that closes the movetext before the next
    // studies.
    chunk += "\r\n\r\n";
    for (int i = 0; i < 3; ++i) Study(chunk, random, sources);
    WriteOut(file, chunk);
    return std::fclose(file) == 0 ? 0 : 1;
  }

  if (argc != 5 && argc != 6) Usage();
  // strtoull gives 0 for text that is no number. A size of 0 skips the loop and gives an empty
  // database, though evfix.txt is still written.
  const std::uint64_t size = std::strtoull(argv[2], nullptr, 10) * kMegabyte;
  const std::size_t entries = std::strtoul(argv[4], nullptr, 10);
  Random random(argc == 6 ? std::strtoull(argv[5], nullptr, 10) : 1);
  // The conversion file takes its draws before any study does, so changing ENTRIES changes every
  // byte of the database as well.
  const Sources sources = WriteConversionFile(argv[3], entries, random);

  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::string chunk;
  std::uint64_t written = 0;
  // Only whole studies are written. The file therefore ends with the first study that reaches
  // `size`, and it may pass `size` by less than one study.
  while (written < size) {
    const std::size_t before = chunk.size();
    Study(chunk, random, sources);
    written += chunk.size() - before;
    if (chunk.size() >= 1 << 20) WriteOut(file, chunk);
  }
  // This writes the last part of the chunk, the part smaller than 1 MiB.
  WriteOut(file, chunk);
  return std::fclose(file) == 0 ? 0 : 1;
}
