// program_texts.cpp: writes the title, description and usage lines of one
// tag program, as its own ProgramText gives them, as a row of C++ for the
// end-to-end tests (program_texts.inc in e2e_case.cpp). Built once for each
// program of the build (NAME_texts, see e2e/CMakeLists.txt), with
// VELMORA_PROGRAM_NAME, VELMORA_PROGRAM_HEADER and VELMORA_PROGRAM_CLASS
// naming it, and linked with that program's library alone. It fails, and
// so the build, when the program's TagPrefix() is not "[TAG " for the tag
// that cmake/programs.txt gives it (VELMORA_PROGRAM_TAG). The tests do not
// include the programs' headers themselves, so that no name of a program's
// library can clash with one of the tests' (the one definition rule).
//
// usage: NAME_texts OUTPUT
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/io/io_status.h"
#include "core/run/tag_program.h"
#include VELMORA_PROGRAM_HEADER

namespace velmora {
namespace {

// `text` as a C++ string literal: bytes other than printable ASCII, the
// quote, the backslash and the question mark as three-digit octal escapes.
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
  const std::string prefix = "[" VELMORA_PROGRAM_TAG " ";
  if (program->TagPrefix() != prefix) {
    std::fprintf(stderr,
                 "cmake/programs.txt gives " VELMORA_PROGRAM_NAME " the tag " VELMORA_PROGRAM_TAG
                 ", but its TagPrefix() is \"%.*s\"\n",
                 static_cast<int>(program->TagPrefix().size()), program->TagPrefix().data());
    return {};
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
  if (argc != 2) {
    std::fputs("usage: " VELMORA_PROGRAM_NAME "_texts OUTPUT\n", stderr);
    return 2;
  }
  const std::string row = velmora::Row<velmora::VELMORA_PROGRAM_CLASS>(VELMORA_PROGRAM_NAME);
  if (row.empty()) return 1;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(row.data(), 1, row.size(), out) == row.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
