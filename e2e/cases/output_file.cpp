// output_file.cpp: -o FILE (--output FILE): the converted database written
// where the user says, by every rule new.pgn follows, and never over the
// database itself.
#include <string>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"

namespace velmora {

namespace {

// The line after "Database converted N studies." that names FILE as given.
std::string WrittenTo(const std::string& file) {
  return CrLf("Written to " + file + "\n");
}

void AddOutputFile(const Group& add) {
  // Written where FILE says, new.pgn beside the database left alone (an
  // earlier one stays as it was); the console names FILE as given.
  add({.name = "whfix_into_another_folder",
       .program = wh,
       .args = {"-o", "out/events.pgn", "in.pgn"},
       .dirs = {"out"},
       .files = {{"in.pgn", kWhiteIn}, {"new.pgn", kEarlierNew}},
       .console = ConvertedLine(1) + WrittenTo("out/events.pgn"),
       .after = {{"out/events.pgn", kWhiteOut}}});
  add({.name = "relative_paths_from_another_folder",
       .program = wh,
       .args = {"--output", "../result.pgn", "../data/db.pgn"},
       .cwd = "work",
       .dirs = {"work", "data"},
       .files = {{"data/db.pgn", kWhiteIn}},
       .console = ConvertedLine(1) + WrittenTo("../result.pgn"),
       .after = {{"result.pgn", kWhiteOut}}});
  add({.name = "absolute_path",
       .program = wh,
       .args = {"-o", "@DIR@/abs.pgn", "in.pgn"},
       .cwd = "work",
       .dirs = {"work"},
       .files = {{"work/in.pgn", kWhiteIn}},
       .console = ConvertedLine(1) + WrittenTo("@DIR@/abs.pgn"),
       .after = {{"abs.pgn", kWhiteOut}}});
  add({.name = "a_name_with_non_ascii_characters",
       .program = wh,
       .args = {"-o", "\xC3\xA9tudes \xD0\xB1.pgn", "in.pgn"},
       .files = {{"in.pgn", kWhiteIn}},
       .console = ConvertedLine(1) + WrittenTo("\xC3\xA9tudes \xD0\xB1.pgn"),
       .after = {{"\xC3\xA9tudes \xD0\xB1.pgn", kWhiteOut}}});
  // evfix: troubles.txt stays in the current folder; the line naming FILE
  // comes before the counts of the problems.
  add({.name = "evfix_into_another_folder",
       .program = ev,
       .args = {"-o", "out/events.pgn", "in.pgn"},
       .dirs = {"out"},
       .files = {{"in.pgn", kSmallEvent}, {"evfix.txt", kTable}},
       .console = TableLine(2) + CrLf("Database converted 2 studies.\n") +
                  WrittenTo("out/events.pgn") +
                  CrLf("Not converted sources: 1\nLong sources: 0\n"
                       "There are some problems, read the troubles.txt file.\n"),
       .after = {{"out/events.pgn", "[Event \"Example Chess Review\"]\r\n[Event \"QQ\"]\r\n"},
                 {"troubles.txt", "unknown: QQ\r\n"}}});

  // FILE may not be the database, by whatever name: refused before a byte
  // of it is lost (a link shows the database's bytes afterwards).
  const struct {
    std::string_view name;
    std::string file;
    std::function<void(const fs::path&)> arrange;
    std::map<std::string, FileState> after;
  } selves[] = {
      {"file_is_the_database_by_name", "in.pgn", {}, {}},
      {"file_is_the_database_by_another_path", "sub/../in.pgn", {}, {}},
      {"file_is_the_database_by_a_symbolic_link",
       "link.pgn",
       Symlink("in.pgn", "link.pgn"),
       {{"link.pgn", kWhiteIn}}},
      {"file_is_the_database_by_a_hard_link",
       "hard.pgn",
       HardLink("in.pgn", "hard.pgn"),
       {{"hard.pgn", kWhiteIn}}},
  };
  for (const auto& self : selves) {
    add({.name = self.name,
         .program = wh,
         .args = {"-o", self.file, "in.pgn"},
         .dirs = {"sub"},
         .files = {{"in.pgn", kWhiteIn}},
         .arrange = self.arrange,
         .status = 1,
         .console = CrLf("Cannot create " + self.file + ".\n"),
         .after = self.after});
  }

  // Where new.pgn could not be made, neither can FILE; the message names
  // FILE.
  add({.name = "file_is_a_directory",
       .program = wh,
       .args = {"-o", "out", "in.pgn"},
       .dirs = {"out"},
       .files = {{"in.pgn", kWhiteIn}},
       .status = 1,
       .console = CrLf("Cannot create out.\n")});
  add({.name = "file_in_a_missing_folder",
       .program = wh,
       .args = {"-o", "missing/out.pgn", "in.pgn"},
       .files = {{"in.pgn", kWhiteIn}},
       .status = 1,
       .console = CrLf("Cannot create missing/out.pgn.\n")});
  add({.name = "file_is_read_only",
       .program = wh,
       .args = {"-o", "out.pgn", "in.pgn"},
       .files = {{"in.pgn", kWhiteIn}, {"out.pgn", kEarlierNew}},
       .arrange = MakeReadOnly("out.pgn"),
       .status = 1,
       .console = CrLf("Cannot create out.pgn.\n")});
  add({.name = "file_on_a_full_device",
       .program = wh,
       .args = {"-o", "/dev/full", "in.pgn"},
       .files = {{"in.pgn", kWhiteIn}},
       .status = 1,
       .console = CrLf("Cannot write to output database\n"),
       .linuxOnly = kByDevice});
  add({.name = "file_is_the_console_s_own",
       .program = wh,
       .args = {"-o", "out.pgn", "in.pgn"},
       .files = {{"in.pgn", kWhiteIn}},
       .stdoutFile = "out.pgn",
       .status = 1,
       .console = CrLf("Cannot create out.pgn.\n"),
       .after = {{"out.pgn", Banner(wh) + CrLf("Cannot create out.pgn.\n")}}});

  // Mistakes in the command: the usage, status 1, no file read or made.
  const struct {
    std::string_view name;
    std::vector<std::string> args;
  } mistakes[] = {
      {"o_without_file", {"-o"}},
      {"o_without_database", {"-o", "out.pgn"}},
      {"o_with_an_empty_file", {"-o", "", "in.pgn"}},
      {"o_after_check", {"--check", "-o", "out.pgn", "in.pgn"}},
      {"check_after_o", {"-o", "out.pgn", "--check", "in.pgn"}},
  };
  for (const auto& mistake : mistakes) {
    add({.name = mistake.name,
         .program = wh,
         .args = mistake.args,
         .files = {{"in.pgn", kWhiteIn}},
         .status = 1,
         .console = kWhfixUsage});
  }
}

const RegisteredGroup kGroup("OutputFile", AddOutputFile);

}  // namespace

}  // namespace velmora
