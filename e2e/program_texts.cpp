// program_texts.cpp: writes the title, description and usage lines of every
// tag program of the build, as each program's own ProgramText gives them, as
// rows of C++ for the end-to-end tests (program_texts.inc). The tests cannot
// include the programs' headers themselves: their launcher has a Run of its
// own, and two classes of one name in one test program would break the one
// definition rule.
//
// usage: velmora_program_texts OUTPUT
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/io/io_status.h"
#include "core/run/tag_program.h"
// The headers of the programs of cmake/programs.txt, "NAME/NAME_program.h"
// each (e2e/CMakeLists.txt makes the list).
#include "program_headers.inc"

namespace velmora {
namespace {

// `text` as a C++ string literal: bytes other than printable ASCII, the
// quote and the backslash as three-digit octal escapes.
std::string Literal(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
      literal += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    }
  }
  return literal + "\"";
}

// The row of the program `name`, made as its main.cpp makes it: with no
// argument, or with the I/O status of its run.
template <class Program>
std::string Row(std::string_view name) {
  static_assert(std::is_base_of_v<TagProgram, Program>, "a tag program derives from TagProgram");
  IoStatus status;
  std::unique_ptr<Program> program;
  if constexpr (std::is_constructible_v<Program, IoStatus&>) {
    program = std::make_unique<Program>(status);
  } else {
    program = std::make_unique<Program>();
  }
  const ProgramText& text = program->Text();
  std::string row = "    {" + Literal(name) + ", " + Literal(text.titleLine) + ", " +
                    Literal(text.descriptionLine) + ", {";
  for (std::size_t i = 0; i < text.usageLines.size(); ++i) {
    if (i > 0) row += ", ";
    row += Literal(text.usageLines[i]);
  }
  return row + "}},\n";
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  using namespace velmora;
  if (argc != 2) {
    std::fputs("usage: velmora_program_texts OUTPUT\n", stderr);
    return 2;
  }
  std::string rows;
  // Row<NameProgram>("name") for each program of the list.
#include "program_rows.inc"
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(rows.data(), 1, rows.size(), out) == rows.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
