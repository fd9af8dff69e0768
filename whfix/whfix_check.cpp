// whfix_check.cpp: what whfix's check finds on the White lines: values
// outside the Velmora form ("Surname, I. CoauthorIN ..."), which a run
// regroups all the same, and lines that are no tag line.
#include <string>
#include <vector>

#include "core/text/tag_line.h"
#include "core/text/utf8.h"
#include "whfix/whfix_program.h"

namespace velmora {

namespace {

bool HoldsSmallLetter(std::string_view word) {
  for (const char c : word) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

}  // namespace

void WhfixProgram::CheckTagLine(const CheckedLine& line, Findings& findings, Run&) {
  if (!line.isTag) {
    findings.Report(line.file, line.number, "lines that are no tag",
                    "begins with [White but is no tag line: a run copies it unchanged");
    return;
  }
  // Kept from line to line, so that their room is made once.
  static WordCursor cursor;
  static std::vector<std::string_view> words;
  cursor.text.assign(line.value);
  cursor.start = 0;
  words.clear();
  std::string_view word;
  while (NextWord(cursor, word)) words.push_back(word);
  const auto change = [&] {
    return ": " + std::string(line.read) + " becomes " + std::string(line.written);
  };
  if (words.size() > 1 && words[0].back() != ',') {
    findings.Report(line.file, line.number, "values without a comma after the first word",
                    "no comma after the first word while more words follow (a guess: a name "
                    "outside the form \"Surname, I.\")" +
                        change());
  }
  if (words.size() > 2 && HoldsSmallLetter(words[1])) {
    findings.Report(line.file, line.number, "initials with small letters",
                    "the initials " + Quoted(words[1]) +
                        " hold small letters while co-authors follow (a guess: the words are "
                        "not in the Velmora order)" +
                        change());
  }
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::string_view coauthor = words[i];
    const std::size_t split = InitialsStart(coauthor) - 1;
    const std::string_view initials = coauthor.substr(split);
    // Initials without a capital: the run of capitals before the last
    // character is empty, and the last character is none either.
    if (CapitalAtEnd(coauthor) == 0 && CharacterCount(initials) == 1 &&
        !(initials.size() == 2 && initials[0] == '\\')) {
      findings.Report(line.file, line.number, "co-author words without capital initials",
                      "the co-author word " + Quoted(coauthor) +
                          " ends in no capital initials: a run takes its last character " +
                          Quoted(initials) + " as the initials" + change());
    }
    if (coauthor.find(',') != std::string_view::npos) {
      findings.Report(line.file, line.number, "commas inside co-author words",
                      "a comma inside the co-author word " + Quoted(coauthor) +
                          ": a run keeps it in the surnames" + change());
    }
  }
}

}  // namespace velmora
