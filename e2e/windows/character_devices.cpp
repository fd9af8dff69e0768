// character_devices.cpp: a database that opens as a character device. DOS
// device names (NUL, AUX, COM1, ...) name their device in every folder and
// with every extension; NUL read as an empty database and emptied an
// earlier new.pgn, AUX and COM1 kept the run waiting for ever. Such a
// database is refused as soon as it is opened, by the run and the check
// alike, and no file is created or changed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/cases/fixtures.h"
#include "e2e/windows/windows_groups.h"

namespace velmora {

namespace {

// Wine itself needs more than a gigabyte of address space to start.
constexpr std::uint64_t kWineMemory = 2560ull << 20;

void AddCharacterDevices(const Group& add) {
  const std::string notFound = CrLf("Input PGN database not found\n");
  const struct {
    std::string_view name;
    std::string argument;
    std::string folder;  // where the argument puts new.pgn, below the case's directory
    // A file of the device's name, which Windows itself cannot make but a
    // Unix shell under Wine can. The name reaches the device all the same,
    // so the file is neither read nor changed.
    std::string file;
    // Or a Unix link, the argument, that Wine shows as the device it leads to.
    std::string linkedTo = {};
  } devices[] = {
      {"nul_pgn", "nul.pgn", "", "nul.pgn"},
      {"nul_pgn_in_capitals", "NUL.PGN", "", "NUL.PGN"},
      {"aux_pgn", "aux.pgn", "", "aux.pgn"},
      {"com1_pgn", "com1.pgn", "", "com1.pgn"},
      {"nul_txt_in_a_folder", "studies\\nul.txt", "studies", "studies/nul.txt"},
      {"aux_in_a_folder_without_extension", "studies\\aux", "studies", "studies/aux"},
      {"com1_pgn_in_a_folder_by_its_absolute_path", "@DIR@\\studies\\com1.pgn", "studies",
       "studies/com1.pgn"},
      {"link_to_dev_null", "in.pgn", "", "", "/dev/null"},
      {"link_to_dev_zero", "in.pgn", "", "", "/dev/zero"},
  };
  const struct {
    std::string_view name;
    std::vector<std::string> options;
  } modes[] = {{"run", {}}, {"check", {"--check"}}};

  for (const Program program : {wh, ev}) {
    for (const auto& mode : modes) {
      for (const auto& d : devices) {
        const std::string newPgn = d.folder.empty() ? "new.pgn" : d.folder + "/new.pgn";
        std::map<std::string, std::string> files = {{newPgn, kEarlierNew}};
        if (!d.file.empty()) files[d.file] = program == ev ? kSmallEvent : kWhiteGame;
        if (program == ev) {
          files["evfix.txt"] = kOneEntryTable;
          files["troubles.txt"] = kEarlierTroubles;
        }
        std::function<void(const fs::path&)> arrange;
        if (!d.linkedTo.empty()) arrange = Symlink(d.linkedTo, d.argument);
        std::vector<std::string> args = mode.options;
        args.push_back(d.argument);
        // evfix reads evfix.txt before the database; a run says so in a
        // line, the check does not.
        const bool tableLine = program == ev && mode.options.empty();
        // Rows keep views of their names; a deque never moves what it holds.
        static std::deque<std::string> names;
        names.push_back(std::string(program) + "_" + std::string(mode.name) + "_" +
                        std::string(d.name));
        add({.name = names.back(),
             .program = program,
             .args = args,
             .dirs = {d.folder},
             .files = files,
             .arrange = arrange,
             .status = 1,
             .console = (tableLine ? TableLine(1) : "") + notFound,
             // A program that read the device instead (/dev/zero is one
             // endless line) ends short of memory, not the machine.
             .wineAddressSpace = kWineMemory});
      }
    }
  }
}

const WindowsGroup kGroup(8, "CharacterDevices", AddCharacterDevices);

}  // namespace

}  // namespace velmora
