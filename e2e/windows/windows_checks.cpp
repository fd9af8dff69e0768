// windows_checks.cpp: the Windows checks that are no single run: the
// programs import system DLLs only and reach files through the UTF-16
// functions, Wine hands the tests' UTF-8 arguments over as the intended
// UTF-16, and the programs convert whole databases, also in folders and files
// of names outside every one-byte code page, exactly as the Linux programs do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_case.h"
#include "e2e/windows/windows_fixtures.h"
#include "test_support/byte_compare.h"
#include "test_support/test_files.h"

namespace velmora {

namespace {

// What `program` imports, DLL by DLL, as objdump lists it.
std::map<std::string, std::vector<std::string>> Imports(const fs::path& program) {
  std::map<std::string, std::vector<std::string>> imports;
  const TempDir dir;
  const Outcome run = Launch("x86_64-w64-mingw32-objdump", {"-p", program.string()},
                             {.dir = dir.path(), .stdoutKind = Stdout::kPipe});
  EXPECT_EQ(0, run.status) << run.failure;
  const std::string marker = "DLL Name: ";
  std::vector<std::string>* functions = nullptr;
  std::size_t lineStart = 0;
  while (lineStart < run.console.size()) {
    std::size_t lineEnd = run.console.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = run.console.size();
    const std::string line = run.console.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (const std::size_t at = line.find(marker); at != std::string::npos) {
      std::string dll = line.substr(at + marker.size());
      for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      functions = &imports[dll];
    } else if (line.find_first_not_of(" \t") == std::string::npos) {
      functions = nullptr;  // the DLL's list ends at an empty line
    } else if (functions != nullptr) {
      // "\t<address>\t  <hint>  <name>": the name is the third word.
      std::istringstream words(line);
      std::string address, hint, name;
      if (words >> address >> hint >> name) functions->push_back(name);
    }
  }
  return imports;
}

// Self-contained programs: nothing imported but DLLs that every Windows has,
// as packaging/windows-dlls.txt lists them (one pattern a line), which the
// package check reads too.
void ExpectSystemImportsOnly(const fs::path& program) {
  // Each line is a name, or a name's beginning followed by ".*" (the list
  // is also read by grep as patterns).
  std::vector<std::string> allowed;
  std::istringstream lines(ReadBytes(VELMORA_WINDOWS_DLLS));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) allowed.push_back(line);
  }
  ASSERT_FALSE(allowed.empty()) << VELMORA_WINDOWS_DLLS;
  const auto matches = [](const std::string& dll, const std::string& pattern) {
    if (pattern.size() >= 2 && pattern.ends_with(".*")) {
      return dll.starts_with(pattern.substr(0, pattern.size() - 2));
    }
    return dll == pattern;
  };
  const auto imports = Imports(program);
  for (const auto& [dll, functions] : imports) {
    EXPECT_TRUE(std::any_of(
        allowed.begin(), allowed.end(),
        [&matches, &name = dll](const std::string& pattern) { return matches(name, pattern); }))
        << "imports " << dll;
  }
  EXPECT_LT(0u, imports.size()) << "no imports found";
}

// Every file name is reached through the UTF-16 functions: the ANSI ones
// would pass each name through the system's code page, which holds few.
void ExpectWideFileFunctions(const fs::path& program) {
  const auto imports = Imports(program);
  const auto found = imports.find("kernel32.dll");
  ASSERT_NE(imports.end(), found) << "no kernel32.dll imports";
  const std::set<std::string> functions(found->second.begin(), found->second.end());
  for (const char* wide :
       {"GetCommandLineW", "CreateFileW", "GetFileAttributesW", "GetModuleFileNameW"}) {
    EXPECT_TRUE(functions.contains(wide)) << "does not import " << wide;
  }
  for (const char* ansi :
       {"GetCommandLineA", "CreateFileA", "GetFileAttributesA", "GetFileAttributesExA",
        "GetModuleFileNameA", "FindFirstFileA", "GetFullPathNameA", "DeleteFileA", "MoveFileA",
        "CreateDirectoryA", "GetCurrentDirectoryA", "SetFileAttributesA"}) {
    EXPECT_FALSE(functions.contains(ansi)) << "imports " << ansi;
  }
}

// The tests hand arguments to wine as UTF-8 bytes; the Windows side must
// receive them as the intended UTF-16 characters, not as some code page's
// reading of those bytes. The compiler writes both forms of each name.
void ExpectUtf16Arguments(const Platform& wine) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } names[] = {
      {"Задачи", u"Задачи"},
      {"Μελέτες", u"Μελέτες"},
      {"棋譜", u"棋譜"},
      {"♞🏆", u"♞🏆"},
      {"Этюды 2024 года", u"Этюды 2024 года"},
  };
  std::vector<std::string> args = {"units"};
  std::string want;
  for (const auto& n : names) {
    args.push_back(n.utf8);
    for (std::size_t at = 0; at < n.utf16.size(); ++at) {
      char unit[8];
      std::snprintf(unit, sizeof unit, at == 0 ? "%04X" : " %04X",
                    static_cast<unsigned>(n.utf16[at]));
      want += unit;
    }
    want += "\r\n";
  }
  const TempDir dir;
  const Outcome run = LaunchOn(wine, wine.programs / "wine_helper.exe", args,
                               {.dir = dir.path(), .stdoutKind = Stdout::kPipe});
  EXPECT_EQ(0, run.status) << run.failure;
  // The helper's C runtime may end its lines in LF alone.
  std::string got = run.console;
  if (got.find('\r') == std::string::npos) got = CrLf(got);
  EXPECT_EQ(want, got);
}

// A database of 3000 studies that also holds every kind of byte, lines
// ended by CR alone and LF alone, a 100 kB line, and a Ctrl-Z followed by
// text that must never be read; it spans several read and write buffers.
std::string GeneratedDatabase() {
  const std::string examples = ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "studies.pgn");
  std::string db;
  for (int i = 0; i < 10; ++i) db += examples;
  db +=
      "[Event \"ChR 12 {odd\001\377\351 bytes}\"]\r[White \"Beta, Q. Alpha Zeta, X. Y.GammaHI\"]\n";
  db += "[White \"" + std::string(100000, 'w') + ", A. Omega\"]\r\n";
  for (int c = 1; c < 256; ++c) {
    if (c != '\r' && c != 26) db += static_cast<char>(c);
  }
  db += "\r\n[Event \"Vel 3.c\"]\r\n\x1a[Event \"never read\"]\r\n";
  return db;
}

// Every regular file below `dir`, by relative path.
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(dir).string()] = ReadBytes(entry.path());
  }
  return files;
}

// Both programs convert `database` with the example conversion file, placed
// as `layout` says; the Windows program's console, exit status and files
// must equal the Linux program's, which is given the same argument with "/"
// for "\\".
void ExpectSameAsLinux(const Platform& wine, Program program, const std::string& database,
                       const UnicodeLayout& layout = {.input = "in.pgn", .argument = "in.pgn"}) {
  const std::string table = ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "evfix.txt");
  const Platform linux{.name = "Linux"};
  std::map<std::string, std::string> results[2];
  std::string consoles[2];
  const Platform* platforms[2] = {&linux, &wine};
  for (int side = 0; side < 2; ++side) {
    const TempDir dir;
    fs::create_directories((dir.path() / layout.input).parent_path());
    fs::create_directories(dir.path() / layout.cwd);
    WriteBytes(dir.path() / layout.input, database);
    WriteBytes(dir.path() / layout.cwd / "evfix.txt", table);
    std::string argument = layout.argument;
    const std::string base = side == 0 ? dir.path().string() : WindowsPath(dir.path());
    if (const std::size_t at = argument.find("@DIR@"); at != std::string::npos)
      argument.replace(at, 5, base);
    if (side == 0) std::replace(argument.begin(), argument.end(), '\\', '/');
    const Outcome run =
        LaunchOn(*platforms[side], ProgramPath(program, *platforms[side]), {argument},
                 {.dir = dir.path() / layout.cwd, .stdoutKind = Stdout::kPipe});
    EXPECT_EQ(0, run.status) << platforms[side]->name;
    consoles[side] = run.console;
    results[side] = Tree(dir.path());
  }
  EXPECT_TRUE(SameBytes(consoles[0], consoles[1])) << "console";
  EXPECT_TRUE(SameBytes(database, results[1][layout.input])) << "the input";
  // The database, evfix.txt and new.pgn beside the database; troubles.txt
  // from evfix.
  const std::string newPgn = In(fs::path(layout.input).parent_path().string(), "new.pgn");
  EXPECT_TRUE(results[1].contains(newPgn)) << newPgn;
  EXPECT_EQ(program == ev ? 4u : 3u, results[1].size());
  EXPECT_EQ(results[0].size(), results[1].size());
  for (const auto& [name, bytes] : results[0])
    EXPECT_TRUE(SameBytes(bytes, results[1][name])) << name;
}

template <typename Body>
void RegisterCheck(const std::string& suite, const std::string& name, Body body) {
  testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                        [body]() -> testing::Test* {
                          struct Check : testing::Test {
                            explicit Check(Body b) : body(b) {}
                            void TestBody() override { body(); }
                            Body body;
                          };
                          return new Check(body);
                        });
}

}  // namespace

void RegisterWindowsChecks(const Platform& wine) {
  const std::string programs = "Wine/Programs";
  RegisterCheck(programs, "wine_passes_utf8_arguments_as_utf16",
                [=] { ExpectUtf16Arguments(wine); });
  for (const Program program : {wh, ev}) {
    const std::string name = program == wh ? "whfix" : "evfix";
    RegisterCheck(programs, name + "_imports_system_dlls_only",
                  [=] { ExpectSystemImportsOnly(ProgramPath(program, wine)); });
    RegisterCheck(programs, name + "_reaches_files_through_the_utf16_functions",
                  [=] { ExpectWideFileFunctions(ProgramPath(program, wine)); });
    RegisterCheck(programs, name + "_converts_the_examples_as_on_linux", [=] {
      ExpectSameAsLinux(wine, program, ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "studies.pgn"));
    });
    RegisterCheck(programs, name + "_converts_a_generated_database_as_on_linux",
                  [=] { ExpectSameAsLinux(wine, program, GeneratedDatabase()); });
    // The examples in folders and files of every script, as on Linux.
    for (const UnicodeLayout& layout : kUnicodeLayouts) {
      RegisterCheck(
          "Wine/UnicodeNamesAsOnLinux", name + "_" + std::string(layout.name), [=, &layout] {
            ExpectSameAsLinux(wine, program,
                              ReadBytes(fs::path(VELMORA_EXAMPLES_DIR) / "studies.pgn"), layout);
          });
    }
  }
}

}  // namespace velmora
