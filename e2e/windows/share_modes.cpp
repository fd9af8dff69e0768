// share_modes.cpp: files that another Windows process holds open with a
// share mode. A program that holds a file without sharing, or that writes
// it, keeps the run from reading it; one that reads it keeps the run from
// replacing it; reading beside another reader is allowed.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "e2e/cases/fixtures.h"
#include "e2e/windows/windows_groups.h"
#include "test_support/test_files.h"

namespace velmora {

namespace {

// Another Windows process opens `name` of the case's directory ("exclusive":
// no sharing; "reading" or "writing" while others may read) and keeps it
// open until the run is over.
Alongside ShareHold(std::string name, std::string access) {
  return [=](const fs::path& dir) {
    const Platform wine = WinePlatform();
    const fs::path release = dir.string() + ".release";
    Setup setup{.dir = dir, .stdoutKind = Stdout::kPipe, .timeout = std::chrono::seconds(180)};
    Process holder =
        StartOn(wine, wine.programs / "wine_helper.exe",
                {"hold", WindowsPath(dir / name), access, WindowsPath(release)}, setup);
    EXPECT_TRUE(holder.AwaitOutput("held")) << "the helper could not hold " << name;
    return std::jthread([holder = std::move(holder), release](std::stop_token stop) mutable {
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      WriteBytes(release, "");
      const Outcome run = holder.Wait();
      EXPECT_EQ(0, run.status) << "the holding helper";
      fs::remove(release);
    });
  };
}

void AddShareModes(const Group& add) {
  const std::string converted = ConvertedLine(1);
  const struct {
    std::string_view name;
    Program program;
    std::string file, access;
    std::string console;
    std::map<std::string, FileState> after;
    int status = 1;  // a stop with its message
  } holds[] = {
      {"input_held_without_sharing",
       wh,
       "in.pgn",
       "exclusive",
       CrLf("Input PGN database not found\n"),
       {}},
      {"input_held_by_a_writer",
       wh,
       "in.pgn",
       "writing",
       CrLf("Input PGN database not found\n"),
       {}},
      {"input_held_by_another_reader",
       wh,
       "in.pgn",
       "reading",
       converted,
       {{"new.pgn", kWhiteGameOut}},
       0},
      {"new_pgn_held_without_sharing",
       wh,
       "new.pgn",
       "exclusive",
       CrLf("Cannot create new.pgn.\n"),
       {}},
      {"new_pgn_held_by_a_reader", wh, "new.pgn", "reading", CrLf("Cannot create new.pgn.\n"), {}},
      {"evfix_txt_held_without_sharing",
       ev,
       "evfix.txt",
       "exclusive",
       CrLf("Error reading evfix.txt. Does it exist?\n"),
       {}},
      {"troubles_txt_held_by_a_reader",
       ev,
       "troubles.txt",
       "reading",
       TableLine(1) + CrLf("Cannot create troubles.txt.\n"),
       {{"new.pgn", ""}}},
  };
  for (const auto& h : holds) {
    std::map<std::string, std::string> files = {{"evfix.txt", kOneEntryTable},
                                                {"in.pgn", kWhiteGame}};
    if (!files.contains(h.file)) files[h.file] = kEarlierFile;
    add({.name = h.name,
         .program = h.program,
         .files = files,
         .alongside = ShareHold(h.file, h.access),
         .status = h.status,
         .console = h.console,
         .after = h.after});
  }
  // The share modes hold for names of every script.
  add({.name = "unicode_input_held_by_a_writer",
       .program = wh,
       .args = {"Задачи\\棋譜 🏆.pgn"},
       .files = {{"Задачи/棋譜 🏆.pgn", kWhiteGame}},
       .alongside = ShareHold("Задачи/棋譜 🏆.pgn", "writing"),
       .status = 1,
       .console = CrLf("Input PGN database not found\n")});
  add({.name = "unicode_input_held_by_another_reader",
       .program = wh,
       .args = {"Задачи\\棋譜 🏆.pgn"},
       .files = {{"Задачи/棋譜 🏆.pgn", kWhiteGame}},
       .alongside = ShareHold("Задачи/棋譜 🏆.pgn", "reading"),
       .console = converted,
       .after = {{"Задачи/new.pgn", kWhiteGameOut}}});
  add({.name = "new_pgn_in_a_unicode_folder_held_by_a_reader",
       .program = wh,
       .args = {"Μελέτες ♞\\in.pgn"},
       .files = {{"Μελέτες ♞/in.pgn", kWhiteGame}, {"Μελέτες ♞/new.pgn", kEarlierFile}},
       .alongside = ShareHold("Μελέτες ♞/new.pgn", "reading"),
       .status = 1,
       .console = CrLf("Cannot create new.pgn.\n")});
}

const WindowsGroup kGroup(6, "ShareModes", AddShareModes);

}  // namespace

}  // namespace velmora
