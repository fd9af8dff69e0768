// main.cpp: Whfix, the co-author converter: the shared driver configured for
// "[White " lines.
#include <string_view>

#include "run_end.h"
#include "run_rewrite.h"
#include "version.h"
#include "white_rewrite.h"

int main(int argc, char** argv) {
  StartRun(argc, argv);
  static WhiteRewriter rewriter;
  static constexpr std::string_view kUsage[] = {
      "using: Whfix <input PGN name>",
      "       output is new.pgn",
  };
  RewriteConfig config;
  config.titleLine = "Whfix " VELMORA_VERSION " - Velmora co-author converter";
  config.descriptionLine = "Conversion of Velmora coauthor names";
  config.usageLines = kUsage;
  config.tagPrefix = "[White ";
  config.rewriteLine = [](std::string& line) { RewriteWhiteLine(line, rewriter); };
  RunRewrite(config);
}
