// whfix_check.cpp: what whfix's check finds on the White lines: values
// outside the Velmora form ("Surname, I. CoauthorIN ..."), which a run
// regroups all the same, and lines that are no tag line.
#include "whfix/whfix_check.h"

#include <string>

#include "core/text/utf8.h"
#include "whfix/white_rewrite.h"

namespace velmora {

namespace {

bool HoldsSmallLetter(std::string_view word) {
  for (const char c : word) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

}  // namespace

void WhfixCheck::TagLine(const CheckedLine& line, Findings& findings, Run&) {
  if (!line.isTag) {
    findings.Report(line.file, line.number, "lines that are no tag",
                    "begins with [White but is no tag line: a run copies it unchanged");
    return;
  }
  // Only a run's line with a backslash may hold an escape the rules made.
  if (line.written.find('\\') != std::string_view::npos) {
    again.cursor.text.assign(line.value);
    again.cursor.start = 0;
    GatherWhiteParts(again.cursor, again.parts);
    ComposeWhiteValue(again.parts, again.value);
    ReportEscapes(line, again.value, findings);
    for (std::string* text :
         {&again.cursor.text, &again.parts.surnames, &again.parts.initials, &again.value}) {
      ReleaseIfLarge(*text);
    }
  }
  // The first two words are judged alone, before the co-author words, which
  // are judged as they come: a value of a million words needs no list of
  // them.
  cursor.text.assign(line.value);
  cursor.start = 0;
  std::string_view words[3];
  std::size_t count = 0;
  while (count < 3 && NextWord(cursor, words[count])) ++count;
  if (count > 1 && words[0].back() != ',') {
    findings.ReportChange(line, "values without a comma after the first word",
                          {"no comma after the first word while more words follow (a guess: a name "
                           "outside the form \"Surname, I.\")"});
  }
  if (count > 2 && HoldsSmallLetter(words[1])) {
    findings.ReportChange(
        line, "initials with small letters",
        {"the initials ", Quoted(words[1]),
         " hold small letters while co-authors follow (a guess: the words are not in "
         "the Velmora order)"});
  }
  // One finding a kind for the line, however many words it names.
  noInitials.Clear();
  withComma.Clear();
  // The first such word and its initials, views into the value, which stays
  // where it is while the words are walked.
  std::string_view firstNoInitials;
  std::string_view firstInitials;
  std::string_view coauthor = words[2];
  for (bool more = count > 2; more; more = NextWord(cursor, coauthor)) {
    const std::size_t split = InitialsStart(coauthor) - 1;
    const std::string_view initials = coauthor.substr(split);
    // Initials without a capital: the run of capitals before the last
    // character is empty, and the last character is none either.
    if (CapitalAtEnd(coauthor) == 0 && CharacterCount(initials) == 1 &&
        !(initials.size() == 2 && initials[0] == '\\')) {
      if (noInitials.Count() == 0) {
        firstNoInitials = coauthor;
        firstInitials = initials;
      }
      noInitials.Add([&] { return Quoted(coauthor) + " (initials " + Quoted(initials) + ")"; });
    }
    if (coauthor.find(',') != std::string_view::npos) {
      withComma.Add([&] { return Quoted(coauthor); });
    }
  }
  if (noInitials.Count() == 1) {
    findings.ReportChange(line, "co-author words without capital initials",
                          {"the co-author word ", Quoted(firstNoInitials),
                           " ends in no capital initials: a run takes its last character ",
                           Quoted(firstInitials), " as the initials"});
  } else if (noInitials.Count() > 1) {
    findings.ReportChange(line, "co-author words without capital initials",
                          {"the co-author words ", noInitials.Names(),
                           " end in no capital initials: a run takes the last character of "
                           "each as its initials"});
  }
  if (withComma.Count() > 0) {
    findings.ReportChange(line, "commas inside co-author words",
                          {withComma.Count() == 1 ? "a comma inside the co-author word "
                                                  : "a comma inside the co-author words ",
                           withComma.Names(),
                           withComma.Count() == 1 ? ": a run keeps it in the surnames"
                                                  : ": a run keeps them in the surnames"});
  }
  ReleaseIfLarge(cursor.text);
}

}  // namespace velmora
