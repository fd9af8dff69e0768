// run_rewrite.h: the run driver shared by both programs: a program is one
// RewriteConfig handed to RunRewrite.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Rewrites one line that begins with the program's tag prefix, in place.
using TagRewriter = std::function<void(std::string& line)>;
using RunHook = std::function<void()>;

struct RewriteConfig {
  std::string_view titleLine;
  std::string_view descriptionLine;
  std::span<const std::string_view> usageLines;
  std::string_view tagPrefix;
  TagRewriter rewriteLine;
  RunHook onStart;    // after the paths are derived, before the input is opened
  RunHook onOpen;     // after new.pgn has been created
  RunHook onClose;    // after the input and new.pgn have been closed
  RunHook onSummary;  // after the "Database converted" line
};

// Runs the program; the process ends with the exit status of the run.
[[noreturn]] void RunRewrite(const RewriteConfig& config);

// The path of new.pgn: the input path's directory part, then "new.pgn".
[[nodiscard]] std::string OutputPath(std::string_view inputPath);
