// evfix_check.cpp: what evfix's check finds: the traps of evfix.txt, and on
// the Event lines what troubles.txt would list and what a run does without a
// word (words dropped, values converted before).
#include "evfix/evfix_check.h"

#include <algorithm>

#include "core/text/utf8.h"

namespace velmora {

namespace {

constexpr std::string_view kTableFile = "evfix.txt";
// Values converted before are listed one by one up to this many.
constexpr std::int64_t kConvertedListed = 10;
constexpr std::string_view kConvertedBefore = "values that hold a full name already";

// Why a line of evfix.txt cannot give `source` as its abbreviation; empty
// when one can (the word before the line's first space, its blanks trimmed,
// at most four bytes).
std::string_view WhyNoAbbreviation(std::string_view source) {
  if (source.size() > kMaxAbbreviationLength) {
    return "more than 4 bytes, and an abbreviation has at most 4";
  }
  if (source.find("/*") != std::string_view::npos) {
    return "it holds /*, which makes a line of evfix.txt a comment";
  }
  // The trimmed view differs from `source` exactly when a blank or control byte stands at either
  // end.
  if (TrimBlanks(source) != source) {
    return "it begins or ends in a blank or control byte, which evfix.txt trims";
  }
  if (source.starts_with(kByteOrderMark)) {
    return "it begins with a byte order mark, which evfix.txt leaves out";
  }
  return {};
}

// Gives the bytes before the first blank byte: the whole text when it has none, an empty view when
// it begins with one. It keys `fullNamesByFirstWord`, so "Example Chess Review" is filed under
// "Example".
std::string_view FirstWord(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(static_cast<unsigned char>(text[end]))) ++end;
  return text.substr(0, end);
}

}  // namespace

EvfixCheck::~EvfixCheck() = default;

// `findings` must be set before the table is loaded, because `Seen` reports through it while the
// lines are read. The problems of the run come to `Take`, and `KeepLastParts` lets `TagLine` read
// the parts of each rewritten line.
void EvfixCheck::BeforeInput(Findings& found, Run& run) {
  findings = &found;
  program.SendProblemsTo(*this);
  program.KeepLastParts();
  LineReader reader(run.Status());
  reader.Watch(tableCtrlZRuns);  // before the first read, which the UTF-16 test makes
  // When `OpenTable` reports a UTF-16 file, `tableRead` stays false, so `Take` drops unknown
  // sources and `ReportConvertedBefore` looks nothing up.
  if (program.OpenTable(reader, run)) {
    findings->Report(kTableFile, 1, "UTF-16 files",
                     "evfix.txt is UTF-16, save it as UTF-8 (a run stops here; the database "
                     "is checked without the table)");
    reader.Close();
    return;
  }
  tableRead = true;
  (void)program.LoadTable(reader, this);
  reader.Close();
  run.StopOnIoError("Error reading conversion file");
}

void EvfixCheck::Seen(const ConversionLineSeen& line) {
  tableHigh.Add(HighBytesOf(line.text));
  // The number is taken before `Passed` is told of the line's end, so every report below names
  // this line.
  const std::int64_t number = tableLines.Number();
  tableLines.Passed(line.end, tableCtrlZRuns.EndedLine(line.endAt, line.end));
  const ConversionLine& parsed = line.parsed;
  if (parsed.kind == ConversionLineKind::kComment) {
    const ConversionLine before = ParseConversionLine(line.text.substr(0, line.text.find("/*")));
    if (before.kind == ConversionLineKind::kEntry && !before.abbreviation.empty() &&
        !before.fullName.empty()) {
      findings->Report(kTableFile, number, "entries skipped as comments",
                       "an entry stands before the /*, but a line holding /* is a comment: a "
                       "run skips it whole (put the remark on a line of its own)");
    }
    return;
  }
  if (parsed.kind == ConversionLineKind::kBad) {
    // The message quotes `entryLine`, the number a run itself would print, while the finding is
    // filed under the physical line `number`.
    findings->Report(kTableFile, number, "bad lines",
                     "Bad file evfix.txt, line: " + std::to_string(line.entryLine) +
                         " (a run stops here: no space within the first five bytes)");
    return;
  }
  if (line.added == nullptr) {
    // `tableFull` makes only the first line past the limit a finding. The lines after it are
    // passed over silently.
    if (tableFull) return;
    tableFull = true;
    findings->Report(kTableFile, number, "tables of more than 4000 entries",
                     "Bad file evfix.txt, more than 4000 entries (a run stops here)");
    return;
  }
  const std::string_view abbreviation = line.added->Abbreviation();
  const std::string_view fullName = line.added->FullName();
  // `try_emplace` keeps the first line of each abbreviation and whether it had a full name. A
  // lookup takes that first entry, so every later duplicate is reported as never used, with a note
  // when the first one leaves the source unconverted.
  const auto [first, isFirst] =
      firstEntries.try_emplace(std::string(abbreviation), FirstEntry{number, !fullName.empty()});
  if (!isFirst) {
    findings->Report(
        kTableFile, number, "entries never used",
        "never used: line " + std::to_string(first->second.line) + " has " +
            (abbreviation.empty() ? std::string("an entry without an abbreviation")
                                  : Quoted(abbreviation)) +
            " first" +
            (first->second.hasFullName ? std::string()
                                       : ", without a full name, so it stays unconverted"));
  }
  // An empty abbreviation is what matches a value whose source is empty, as for "#5 {r}".
  if (abbreviation.empty()) {
    findings->Report(kTableFile, number, "entries without an abbreviation",
                     "no abbreviation: a run gives its full name " + Quoted(fullName) +
                         " to every value without a source");
  }
  if (fullName.empty()) {
    findings->Report(
        kTableFile, number, "entries without a full name",
        "no full name: a run leaves " + Quoted(abbreviation) + " as it is and lists it as unknown");
  }
  // `parsed.fullName` is the name as written, and `fullName` the one the table stores. When they
  // differ in size, the message shows both lengths and the kept text.
  if (parsed.fullName.size() > kMaxFullNameLength) {
    findings->Report(kTableFile, number, "full names cut",
                     "the full name has " + std::to_string(parsed.fullName.size()) +
                         " bytes; a run cuts it to " + std::to_string(fullName.size()) + ": " +
                         Quoted(fullName));
  }
  // This is an `else if` under one finding class, so a name both in quotes and with a backslash is
  // reported once, as quoted.
  if (fullName.size() >= 2 && fullName.front() == '"' && fullName.back() == '"') {
    findings->Report(kTableFile, number, "full names in quotes or with a backslash",
                     "the full name is in quotes: a run keeps them, written as \\\"");
  } else if (fullName.find('\\') != std::string_view::npos) {
    findings->Report(kTableFile, number, "full names in quotes or with a backslash",
                     "the full name holds a backslash: a run keeps it with the byte after it "
                     "as one escape pair");
  }
  if (!fullName.empty()) {
    // This index lets `ReportConvertedBefore` look up only the names sharing a value's first word,
    // not every entry.
    fullNamesByFirstWord[std::string(FirstWord(fullName))].emplace_back(fullName);
  }
  const HighBytes nameHigh = HighBytesOf(fullName);
  // This flag stays set once any full name has a high byte. It opens the encoding check in
  // `TagLine`.
  highFullNames = highFullNames || nameHigh.utf8 || nameHigh.notUtf8;
}

void EvfixCheck::LineAhead(std::string_view file, std::int64_t number) {
  lineFile = file;
  lineNumber = number;
}

bool EvfixCheck::Take(Problem problem, std::string_view text) {
  switch (problem) {
    case Problem::kUnknown: {
      // Before the table is read, every source would be unknown, so none of them is reported.
      if (!tableRead) break;
      if (text.empty()) {
        // An empty source is reported later, in `TagLine`, because only there are the read and the
        // written line both at hand to choose between the two reports.
        noSource = true;  // reported with the line written, in TagLine
        break;
      }
      auto found = unknowns.find(text);
      if (found == unknowns.end()) found = unknowns.emplace(std::string(text), Unknown{}).first;
      Unknown& unknown = found->second;
      // `count` is raised on every sighting, but `firstLine` is set only on the first. `Summary`
      // sorts by both.
      if (unknown.count++ == 0) unknown.firstLine = lineNumber;
      findings->Report(lineFile, lineNumber, "unknown sources",
                       {"unknown source ", Quoted(text),
                        ": not in evfix.txt, so a run keeps it and lists it as unknown"});
      break;
    }
    case Problem::kTooLong:
      // When the same line also lacks a source, the long-line report waits for `TagLine`. There it
      // follows the no-source report, and the text is copied because the view need not outlive
      // this call.
      if (noSource) {
        tooLongWaits = true;
        tooLongText.assign(text);
        break;
      }
      ReportTooLong(text);
      break;
    case Problem::kNotATag:
      findings->Report(lineFile, lineNumber, "lines that are no tag",
                       "begins with [Event but is no tag line: a run copies it unchanged and "
                       "lists it as \"not a tag: \"");
      break;
  }
  // Returning true tells the program the problem line was handed over, so it never takes the error
  // path.
  return true;  // nothing is written
}

void EvfixCheck::AfterOpen(const LineReader& input, std::string_view file, Findings& findings) {
  if (!input.Reads("troubles.txt")) return;
  findings.Report(file, 1, "stops of a run",
                  "this file is the troubles.txt of the current folder: a run makes new.pgn empty, "
                  "then stops with \"Cannot create troubles.txt.\"");
}

void EvfixCheck::ReportTooLong(std::string_view text) {
  std::string tag;
  AppendShown(tag, text);
  // `CharacterCount` counts a well-formed UTF-8 sequence as one character, the measure of
  // `kLongLineLimit`. `AppendShown` gives the shown form of the tag.
  findings->Report(lineFile, lineNumber, "lines over 50 characters",
                   {"the rewritten tag ", tag, " is ", std::to_string(CharacterCount(text)),
                    " characters long from [ to ], over 50: listed as \"to long: \""});
}

void EvfixCheck::TagLine(const CheckedLine& line, Findings&, Run&) {
  // Both pending flags are cleared here, so a deferred report never carries over to the next line.
  if (noSource) {
    noSource = false;
    // A value a run rebuilds otherwise (with a blank in front of what is
    // left, blanks gone) is shown as written.
    if (line.written == line.read) {
      findings->Report(lineFile, lineNumber, "values without a source",
                       "no word names a source: troubles.txt lists a bare \"unknown: \"");
    } else {
      findings->ReportChange(line, "values without a source",
                             {"no word names a source: troubles.txt lists a bare \"unknown: \", "
                              "and a run rebuilds the value without one"});
    }
  }
  if (tooLongWaits) {
    tooLongWaits = false;
    ReportTooLong(tooLongText);
    ReleaseIfLarge(tooLongText);
  }
  if (!line.isTag) return;
  // `highNameSeen` limits the encoding report to the first tag line converted to a name with high
  // bytes.
  if (highFullNames && !highNameSeen) {
    // The full name this line was given, when one of those.
    const std::string_view name = ConvertedName(program.Table(), program.LastParts().source);
    const HighBytes nameHigh = HighBytesOf(name);
    if (nameHigh.utf8 || nameHigh.notUtf8) {
      highNameSeen = true;
      ReportEncodings(line, name);
    }
  }
  // Only a run's line with a backslash may hold an escape the rules made.
  if (line.written.find('\\') != std::string_view::npos) ReportEscapes(line);
  // The run's rewrite of the line counted the words that name a source and
  // the awards; only a value where it dropped some is walked again, to name
  // them.
  const EventParts& parts = program.LastParts();
  // When at most one word named a source and at most one was an award, a run drops nothing, and
  // the value is not walked again.
  if (parts.sourceWords > 1 || parts.awardWords > 1) ReportDroppedWords(line);
  ReportConvertedBefore(line);
}

void EvfixCheck::ReportDroppedWords(const CheckedLine& line) {
  // A later word that names a source replaces an earlier one's source, a
  // later split word its suffix too, a later award its award. The first
  // walk counts the split words (the run counted the others); the second
  // names what each word loses, the word alone when it loses all it gave.
  const EventParts& parts = program.LastParts();
  cursor.text.assign(line.value);
  std::size_t splitWords = 0;
  std::string_view word;
  // This first walk counts only the split words. The last of them gives the suffix, so every
  // earlier one loses its suffix.
  for (cursor.start = 0; NextWord(cursor, word);) {
    const EventWordRole role = RoleOfEventWord(TrimBlanks(word));
    if (role.namesSource && role.split != 0) ++splitWords;
  }
  std::size_t sources = 0;
  std::size_t splits = 0;
  std::size_t awards = 0;
  dropped.Clear();
  for (cursor.start = 0; NextWord(cursor, word);) {
    const std::string_view w = TrimBlanks(word);
    const EventWordRole role = RoleOfEventWord(w);
    const bool split = role.namesSource && role.split != 0;
    // The `&&` raises each counter only on words of its own role, so `sources` numbers source
    // words alone. For "ABC XY", "ABC" is word 1 of 2 and dropped, while "XY" is kept.
    const bool sourceDropped = role.namesSource && ++sources < parts.sourceWords;
    const bool suffixDropped = split && ++splits < splitWords;
    const bool awardDropped = role.award && ++awards < parts.awardWords;
    // Here the word loses every role it had, so it is named alone. For "ABC#3 XY" this test fails
    // for "ABC#3", because its suffix survives beside "XY", and the walk goes on to name "ABC" of
    // "ABC#3".
    if ((role.namesSource == sourceDropped) && (split == suffixDropped) &&
        (role.award == awardDropped)) {
      if (sourceDropped || awardDropped) dropped.Add([&] { return Quoted(w); });
      continue;
    }
    // A word that loses only its suffix while keeping its source is not named.
    if (!sourceDropped && !awardDropped) continue;
    dropped.Add([&] {
      std::string what;
      if (sourceDropped) {
        what = suffixDropped ? Quoted(w) + " as source and suffix"
                             : Quoted(role.SourceOf(w)) + " of " + Quoted(w);
      }
      if (awardDropped) what += (what.empty() ? "" : " and ") + Quoted(w) + " as the award";
      return what;
    });
  }
  // `cursor` serves every line, so a value of unusual size is not left holding its buffer.
  ReleaseIfLarge(cursor.text);
  findings->ReportChange(line, "values whose words a run drops",
                         {"a run keeps only the last word that names a source (and the last "
                          "award) and drops ",
                          dropped.Names()});
}

void EvfixCheck::ReportEscapes(const CheckedLine& line) {
  cursor.text.assign(line.value);
  cursor.start = 0;
  // The value is rebuilt from the read text as a run builds it, so the shared `ReportEscapes` can
  // tell escapes the rules made from those already in the value.
  ClassifyEventWords(cursor, againParts);
  // The full name as a run looks it up: the source itself when unknown.
  std::string_view fullName = ConvertedName(program.Table(), againParts.source);
  // This mirrors `LookupSource`: an unconverted source stands in its own place.
  if (fullName.empty()) fullName = againParts.source;
  ComposeEventValue(fullName, againParts, againValue);
  // The namespace qualifier calls the free function, not this member of the same name.
  velmora::ReportEscapes(line, againValue, *findings);
  for (std::string* text : {&cursor.text, &againParts.source, &againParts.suffix, &againParts.award,
                            &againParts.remarks, &againValue}) {
    ReleaseIfLarge(*text);
  }
}

void EvfixCheck::ReportConvertedBefore(const CheckedLine& line) {
  // A full name of the table at the value's start: converted before?
  const std::string_view value = TrimBlanks(line.value);
  const std::string_view firstWord = value.substr(0, value.find(' '));
  // The first word is cut at "#" and at "-" because a full name may be followed by a suffix. For
  // "XY#12" the keys are "XY" and "XY#12".
  const std::string_view keys[] = {firstWord.substr(0, firstWord.find('#')),
                                   firstWord.substr(0, firstWord.find('-'))};
  for (std::size_t k = 0; k < 2; ++k) {
    if (!tableRead || firstWord.empty()) break;
    // With neither marker, or the same cut from both, the second key would repeat the first
    // lookup.
    if (k == 1 && keys[1] == keys[0]) break;  // the same look-up again
    const auto found = fullNamesByFirstWord.find(keys[k]);
    if (found == fullNamesByFirstWord.end()) continue;
    const auto holds = [&](const std::string& name) {
      // A name counts only when the value goes on with its end, a space, "#" or "-". It must also
      // have no entry of its own in the table, or a run would treat it as a source and convert it.
      return value.starts_with(name) &&
             (value.size() == name.size() || value[name.size()] == ' ' ||
              value[name.size()] == '#' || value[name.size()] == '-') &&
             program.Table().Find(name) == nullptr;
    };
    const auto name = std::find_if(found->second.begin(), found->second.end(), holds);
    if (name == found->second.end()) continue;
    // Only the first ten get a finding of their own. Later ones are only counted, and `Summary`
    // reports the total.
    if (findings->CountOf(kConvertedBefore) < kConvertedListed) {
      findings->ReportChange(line, kConvertedBefore,
                             {"the value begins with the full name \"", *name,
                              "\" of evfix.txt (a guess: converted before)"});
    } else {
      findings->Count(kConvertedBefore);
    }
    break;
  }
}

void EvfixCheck::ReportEncodings(const CheckedLine& line, std::string_view name) {
  // The whole database is asked, at its first line that needs it.
  DatabaseText& database = *line.database;
  std::string_view table;
  std::string_view other;
  // Only two cases are reported: a table wholly UTF-8 against a database with no UTF-8 but other
  // high bytes, or the reverse. Mixed or plain files return silently.
  if (tableHigh.OnlyUtf8() && !database.HoldsUtf8() && database.HoldsOther()) {
    table = "UTF-8";
    other = "another code page (a guess: Latin-1 or Windows-1252)";
  } else if (tableHigh.OnlyOther() && !database.HoldsOther() && database.HoldsUtf8()) {
    table = "another code page (a guess: Latin-1 or Windows-1252)";
    other = "UTF-8";
  } else {
    return;
  }
  findings->Report(line.file, line.number, "files of different encodings",
                   {"evfix.txt is in ", table, ", the database in ", other,
                    ": from this line on a run writes full names such as ", Quoted(name),
                    " of the one into the other, and new.pgn holds both (save both files in "
                    "one encoding)"});
}

void EvfixCheck::Summary(Findings& findings, Run&) {
  const std::int64_t converted = findings.CountOf(kConvertedBefore);
  // This line appears only when some values were counted beyond the ten listed.
  if (converted > kConvertedListed) {
    findings.Line(std::to_string(converted) +
                  " values hold a full name of evfix.txt already, the first " +
                  std::to_string(kConvertedListed) +
                  " listed: was this database converted before? Convert the one before.");
  }
  if (unknowns.empty()) return;
  // The copied keys are views into `unknowns`, valid since the map is not changed below. Sources
  // are ordered by descending count, then by earliest line.
  std::vector<std::pair<std::string_view, Unknown>> byCount(unknowns.begin(), unknowns.end());
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
    return a.second.count != b.second.count ? a.second.count > b.second.count
                                            : a.second.firstLine < b.second.firstLine;
  });
  // Only a word that a line of evfix.txt can hold as its abbreviation goes
  // into the lines to paste; the others follow apart, with the reason.
  std::vector<std::pair<std::string_view, Unknown>> entries;
  std::vector<std::pair<std::string_view, Unknown>> others;
  for (const auto& source : byCount) {
    (WhyNoAbbreviation(source.first).empty() ? entries : others).push_back(source);
  }
  const auto counted = [](const Unknown& unknown) {
    return std::to_string(unknown.count) + (unknown.count == 1 ? " time" : " times") +
           ", first in line " + std::to_string(unknown.firstLine);
  };
  if (!entries.empty()) {
    findings.Line("");
    findings.Line("Unknown sources, most frequent first. Copy these lines into evfix.txt and");
    findings.Line("put each full name in place of its /* comment */:");
    for (const auto& [source, unknown] : entries) {
      findings.Line(std::string(source) + " /* " + counted(unknown) + " */");
    }
  }
  if (!others.empty()) {
    findings.Line("");
    findings.Line("Unknown sources that evfix.txt cannot hold as an abbreviation (a word of a");
    findings.Line("title or remark taken for the source? mend the value):");
    for (const auto& [source, unknown] : others) {
      findings.Line(Quoted(source) + " (" + counted(unknown) +
                    "): " + std::string(WhyNoAbbreviation(source)));
    }
  }
}

}  // namespace velmora
