// whfix_e2e_test.cpp: whole runs of the built whfix, as a user starts it.
// Every test checks the console bytes, the exit status and the files after.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "line_file.h"
#include "run_program.h"

namespace {

using namespace std::string_literals;

const std::string kUsage = CrLf("using: Whfix <input PGN name>\n       output is new.pgn\n");

// A database that touches every rule of the copy: mixed line ends, bytes of
// every kind, lines that only look like White lines, and a Ctrl-Z end.
const std::string kMixedInput =
    "[Event \"XY 1990\"]\r\n"
    "[White \"Alpha, B. GammaCD\"]\r\n"
    "[Black \"Draw\"]\n"
    "[White \"Alpha, B.\"]\r"
    "[WhiteTitle \"x\"]\r\n"
    " [White \"Alpha, B. GammaCD\"]\r\n"
    "[white \"Alpha, B. GammaCD\"]\r\n"
    "[White \"\"]\r\n"
    "[White \"Alpha, B. Delta\"] \r\n"
    "\r\n"
    "1.e4 \xe9\xff\x01\t\x00 e5 *\r\n"
    "[White \"  Alpha,   B.  GammaCD  \"]"
    "\x1a" "[White \"never read\"]\r\n"s;
const std::string kMixedOutput =
    "[Event \"XY 1990\"]\r\n"
    "[White \"Alpha_Gamma, B._CD\"]\r\n"
    "[Black \"Draw\"]\n[White \"Alpha, B.\"]\r\n"
    "[WhiteTitle \"x\"]\r\n"
    " [White \"Alpha, B. GammaCD\"]\r\n"
    "[white \"Alpha, B. GammaCD\"]\r\n"
    "[White \"\"]\r\n"
    "[White \"Alpha_Delta, B._\"\"]\r\n"
    "\r\n"
    "1.e4 \xe9\xff\x01\t\x00 e5 *\r\n"
    "[White \"Alpha_Gamma, B._CD\"]\r\n"s;

TEST(WhfixRun, UsageWithoutArgumentTouchesNothing) {
  const TempDir dir;
  WriteBytes(dir.path() / "new.pgn", "earlier");
  const RunResult run = RunIn(dir.path(), kWhfixPath, "");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kWhfixPath) + kUsage, run.console);
  EXPECT_EQ("earlier", ReadBytes(dir.path() / "new.pgn"));
}

TEST(WhfixRun, RewritesWhiteLinesAndCopiesTheRest) {
  const TempDir dir;
  const std::string input = kMixedInput;
  ASSERT_NE(std::string::npos, input.find('\0'));
  WriteBytes(dir.path() / "in.pgn", input);
  WriteBytes(dir.path() / "new.pgn", "an earlier run's output, replaced");
  const RunResult run = RunWithArgument(dir.path(), kWhfixPath, "in.pgn");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kWhfixPath) + ConvertedLine(4), run.console);
  EXPECT_EQ(kMixedOutput, ReadBytes(dir.path() / "new.pgn"));
  EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
}

TEST(WhfixRun, BytesOfEveryKindPassThrough) {
  const TempDir dir;
  std::string allBytes;
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != 26) allBytes += static_cast<char>(c);
  }
  // The first line ends in CR LF, so the LF among the bytes is one of them.
  const std::string input =
      "1.e4\r\n" + allBytes + "\r\n[White \"\xc4\xff, \x80. Gamma\xc4" "CD\"]\r\n";
  WriteBytes(dir.path() / "in.pgn", input);
  const RunResult run = RunWithArgument(dir.path(), kWhfixPath, "in.pgn");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kWhfixPath) + ConvertedLine(1), run.console);
  EXPECT_EQ("1.e4\r\n" + allBytes + "\r\n[White \"\xc4\xff_Gamma\xc4, \x80._CD\"]\r\n",
            ReadBytes(dir.path() / "new.pgn"));
  EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
}

TEST(WhfixRun, ProgressEveryThousandLines) {
  const struct {
    int lines;
    std::string progress;
  } cases[] = {{0, ""}, {999, ""}, {1000, "1000\n"}, {2000, "1000\n2000\n"}, {2999, "1000\n2000\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const TempDir dir;
    std::string input, output;
    for (int i = 0; i < c.lines; ++i) {
      input += "[White \"Alpha, B. GammaCD\"]\r\n1.e4 *\r\n";
      output += "[White \"Alpha_Gamma, B._CD\"]\r\n1.e4 *\r\n";
    }
    WriteBytes(dir.path() / "in.pgn", input);
    const RunResult run = RunWithArgument(dir.path(), kWhfixPath, "in.pgn");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Banner(kWhfixPath) + CrLf(c.progress) + ConvertedLine(c.lines), run.console);
    EXPECT_EQ(output, ReadBytes(dir.path() / "new.pgn"));
    EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
  }
}

TEST(WhfixRun, LongLinesAndLfOnlyFiles) {
  const TempDir dir;
  const std::string names(200000, 'a');
  const std::string lfOnly = "[Black \"x\"]\n[White \"Alpha, B. GammaCD\"]\n";
  const std::string input = "[White \"Alpha, B. " + names + "CD\"]\r\n" + lfOnly;
  WriteBytes(dir.path() / "in.pgn", input);
  const RunResult run = RunWithArgument(dir.path(), kWhfixPath, "in.pgn");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kWhfixPath) + ConvertedLine(1), run.console);
  // The first line ends in CR LF, so a lone LF later on is a byte of its
  // line: only the very end gains a CR LF.
  const std::string want = "[White \"Alpha_" + names + ", B._CD\"]\r\n" + lfOnly + "\r\n";
  EXPECT_TRUE(want == ReadBytes(dir.path() / "new.pgn"));
  EXPECT_TRUE(input == ReadBytes(dir.path() / "in.pgn"));
}

TEST(WhfixRun, ArgumentsAndPaths) {
  const TempDir dir;
  fs::create_directories(dir.path() / "data dir");
  fs::create_directories(dir.path() / "work");
  const std::string input = "[White \"Alpha, B. GammaCD\"]\r\n";
  WriteBytes(dir.path() / "data dir" / "my db.pgn", input);
  // A quoted argument with blanks names one file; a second argument is ignored;
  // new.pgn goes beside the input, not into the current directory.
  const RunResult run =
      RunIn(dir.path() / "work", kWhfixPath, "'../data dir/my db.pgn' ignored.pgn");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(Banner(kWhfixPath) + ConvertedLine(1), run.console);
  EXPECT_EQ("[White \"Alpha_Gamma, B._CD\"]\r\n", ReadBytes(dir.path() / "data dir" / "new.pgn"));
  EXPECT_FALSE(fs::exists(dir.path() / "work" / "new.pgn"));
  EXPECT_EQ(input, ReadBytes(dir.path() / "data dir" / "my db.pgn"));
}

// Each stop before new.pgn is created leaves an earlier new.pgn untouched, and
// one that comes after leaves the input untouched.
TEST(WhfixRun, StopsWithTheirMessages) {
  const std::string input = "[White \"Alpha, B. GammaCD\"]\r\n";
  const std::string earlier = "earlier new.pgn\r\n";
  const struct {
    std::string name;
    std::string arg;
    std::string message;
  } cases[] = {
      {"missing input", "missing.pgn", "Input PGN database not found\n"},
      {"missing directory", "nodir/in.pgn", "Input PGN database not found\n"},
      {"directory as input", "sub", "Input PGN database not found\n"},
      {"input is new.pgn", "new.pgn", "Cannot create new.pgn.\n"},
      {"input through a symlink named new.pgn", "link/new.pgn", "Cannot create new.pgn.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    fs::create_directories(dir.path() / "sub");
    fs::create_directories(dir.path() / "link");
    WriteBytes(dir.path() / "new.pgn", earlier);
    fs::create_symlink(dir.path() / "new.pgn", dir.path() / "link" / "new.pgn");
    const RunResult run = RunWithArgument(dir.path(), kWhfixPath, c.arg);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Banner(kWhfixPath) + CrLf(c.message), run.console);
    EXPECT_EQ(earlier, ReadBytes(dir.path() / "new.pgn"));
  }
}

TEST(WhfixRun, RefusesToEmptyTheInputOrAProtectedFile) {
  const std::string input = "[White \"Alpha, B. GammaCD\"]\r\n";
  const struct {
    std::string name;
    void (*prepare)(const fs::path& dir);
  } cases[] = {
      {"new.pgn is a symlink to the input",
       [](const fs::path& d) { fs::create_symlink(d / "in.pgn", d / "new.pgn"); }},
      {"new.pgn is a hard link to the input",
       [](const fs::path& d) { fs::create_hard_link(d / "in.pgn", d / "new.pgn"); }},
      {"new.pgn is read-only",
       [](const fs::path& d) {
         WriteBytes(d / "new.pgn", "[White \"Alpha, B. GammaCD\"]\r\n");
         fs::permissions(d / "new.pgn", fs::perms::owner_read | fs::perms::others_read);
       }},
      {"new.pgn is a directory", [](const fs::path& d) { fs::create_directories(d / "new.pgn"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteBytes(dir.path() / "in.pgn", input);
    c.prepare(dir.path());
    const RunResult run = RunWithArgument(dir.path(), kWhfixPath, "in.pgn");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Banner(kWhfixPath) + CrLf("Cannot create new.pgn.\n"), run.console);
    EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
    if (fs::is_regular_file(dir.path() / "new.pgn")) {
      EXPECT_EQ(input, ReadBytes(dir.path() / "new.pgn"));
    }
  }
}

TEST(WhfixRun, FullDiskForNewPgn) {
  // /dev/full is a character device, so new.pgn is written line by line and
  // the first line already fails; an empty database writes nothing at all.
  const struct {
    std::string input;
    std::string console;
  } cases[] = {
      {"", ConvertedLine(0)},
      {"[White \"Alpha, B. GammaCD\"]\r\n", CrLf("Cannot write to output database\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const TempDir dir;
    WriteBytes(dir.path() / "in.pgn", c.input);
    fs::create_symlink("/dev/full", dir.path() / "new.pgn");
    const RunResult run = RunWithArgument(dir.path(), kWhfixPath, "in.pgn");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Banner(kWhfixPath) + c.console, run.console);
    EXPECT_EQ(c.input, ReadBytes(dir.path() / "in.pgn"));
  }
}

TEST(WhfixRun, FileSizeLimitStopsAfterTheLineOfTheFailingHandOver) {
  // new.pgn is a disk file, so it is written a buffer-full at a time; under
  // a file size limit the hand-over that crosses it fails, and the run stops
  // after the line during which that buffer filled, whether the line was
  // rewritten or copied unchanged. Progress lines show where it stopped.
  const TempDir dir;
  std::string input, output;
  for (int i = 0; i < 60000; ++i) {
    input += "[White \"Alpha, B. GammaCD\"]\r\n[Black \"Win\"]\r\n1.e4 *\r\n\r\n";
    output += "[White \"Alpha_Gamma, B._CD\"]\r\n[Black \"Win\"]\r\n1.e4 *\r\n\r\n";
  }
  WriteBytes(dir.path() / "in.pgn", input);
  for (const std::size_t limitKb : {700u, 1000u, 2049u}) {
    SCOPED_TRACE(limitKb);
    const std::size_t limit = limitKb * 1024;
    const std::size_t filled = (limit / kWriteBufferSize + 1) * kWriteBufferSize;
    const std::size_t lineEnd = output.find('\n', filled - 1) + 1;
    std::string progress;
    int whiteLines = 0;
    for (std::size_t at = output.find("[White "); at < lineEnd; at = output.find("[White ", at + 1)) {
      if (++whiteLines % 1000 == 0) progress += std::to_string(whiteLines) + "\n";
    }
    const RunResult run = RunIn(
        dir.path(), "/bin/bash",
        "-c " + ShellQuote("trap '' XFSZ; ulimit -f " + std::to_string(limitKb) + "; exec " +
                           ShellQuote(kWhfixPath.string()) + " in.pgn"));
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Banner(kWhfixPath) + CrLf(progress + "Cannot write to output database\n"),
              run.console);
    EXPECT_EQ(output.substr(0, limit), ReadBytes(dir.path() / "new.pgn"));
  }
  EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
}

TEST(WhfixRun, UnwritableConsoleEndsWithFailure) {
  const TempDir dir;
  const std::string input = "[White \"Alpha, B. GammaCD\"]\r\n";
  WriteBytes(dir.path() / "in.pgn", input);
  const struct {
    std::string name, redirect;
  } cases[] = {
      {"console on a full device", "> /dev/full"},
      {"console closed", ">&-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string command = "cd " + ShellQuote(dir.path().string()) + " && timeout 20 " +
                                ShellQuote(kWhfixPath.string()) + " in.pgn " + c.redirect;
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(1, WEXITSTATUS(raw));
    EXPECT_EQ(input, ReadBytes(dir.path() / "in.pgn"));
  }
}

TEST(WhfixRun, LineLargerThanMemoryIsReported) {
#ifdef VELMORA_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot work under the sanitizers' shadow memory";
#endif
  const TempDir dir;
  // An endless line of NUL bytes under a 256 MB address-space limit.
  fs::create_symlink("/dev/zero", dir.path() / "in.pgn");
  const RunResult run = RunIn(dir.path(), "/bin/sh",
                              "-c " + ShellQuote("ulimit -v 262144; exec " +
                                                 ShellQuote(kWhfixPath.string()) + " in.pgn"));
  EXPECT_EQ(1, run.status);
  std::string console = run.console;
  const std::size_t at = console.find(" at ");
  ASSERT_NE(std::string::npos, at);
  console.replace(at + 4, 8, "########");
  EXPECT_EQ(Banner(kWhfixPath) +
                "Exception OutOfMemory in module whfix at ########.\nOut of memory.\r\n",
            console);
  EXPECT_EQ("", ReadBytes(dir.path() / "new.pgn"));
}

}  // namespace
