// unicode_names.cpp: databases, folders and current folders whose names no
// one-byte code page holds (kUnicodeLayouts), for both programs.
#include <deque>
#include <string>

#include "e2e/cases/fixtures.h"
#include "e2e/windows/windows_fixtures.h"
#include "e2e/windows/windows_groups.h"

namespace velmora {

namespace {

// Each name as the database and its folder, for both programs; evfix
// reads evfix.txt and writes troubles.txt in the current folder.
void AddUnicodeNames(const Group& add) {
  const std::string converted = ConvertedLine(1);
  for (const UnicodeLayout& u : kUnicodeLayouts) {
    const std::string folder = fs::path(u.input).parent_path().string();
    add({.name = u.name,
         .program = wh,
         .args = {u.argument},
         .cwd = u.cwd,
         .dirs = {u.cwd},
         .files = {{u.input, kWhiteGame}},
         .console = converted,
         .after = {{In(folder, "new.pgn"), kWhiteGameOut}}});
    // Rows keep views of their names; a deque never moves what it holds.
    static std::deque<std::string> evfixNames;
    evfixNames.push_back("evfix_" + std::string(u.name));
    add({.name = evfixNames.back(),
         .program = ev,
         .args = {u.argument},
         .cwd = u.cwd,
         .dirs = {u.cwd},
         .files = {{u.input, kSmallEvent}, {In(u.cwd, "evfix.txt"), kOneEntryTable}},
         .console = TableLine(1) + EvfixSummary(2, 1, 0),
         .after = {{In(folder, "new.pgn"), kSmallEventOut},
                   {In(u.cwd, "troubles.txt"), kSmallEventProblems}}});
  }
}

const WindowsGroup kGroup(2, "UnicodeNames", AddUnicodeNames);

}  // namespace

}  // namespace velmora
