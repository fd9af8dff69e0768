// replay_main.cpp: the main of a fuzz target in a build without libFuzzer.
// It hands the target every file of the folders and files named on its
// command line, once each, so that the seeds run as an ordinary test: a
// failed FUZZ_CHECK aborts, and the name printed last is the input that
// failed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "test_support/test_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace velmora {
namespace {

// The files that `arguments` name: a file as it is, a folder's regular files
// in name order, so that every replay runs them alike. False, with a message,
// when an argument names nothing or a folder cannot be listed.
bool CollectInputs(const std::vector<std::filesystem::path>& arguments,
                   std::vector<std::filesystem::path>& inputs) {
  for (const std::filesystem::path& argument : arguments) {
    std::error_code error;
    if (std::filesystem::is_regular_file(argument, error)) {
      inputs.push_back(argument);
      continue;
    }
    if (!std::filesystem::is_directory(argument, error)) {
      std::fprintf(stderr, "no such file or folder: %s\n", argument.string().c_str());
      return false;
    }
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator entry(argument, error), end; !error && entry != end;
         entry.increment(error)) {
      if (entry->is_regular_file(error)) files.push_back(entry->path());
    }
    if (error) {
      std::fprintf(stderr, "cannot list %s: %s\n", argument.string().c_str(),
                   error.message().c_str());
      return false;
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  return true;
}

// Runs the target on the bytes of `file`, handed over in a block of exactly
// their size, as libFuzzer does, so that a sanitizer build catches a read
// past them.
void Replay(const std::filesystem::path& file) {
  std::fprintf(stderr, "replaying %s\n", file.string().c_str());
  const std::string bytes = ReadBytes(file);
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes.empty() ? 1 : bytes.size()]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  (void)LLVMFuzzerTestOneInput(block.get(), bytes.size());
}

int ReplayAll(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "using: %s <seed file or folder>...\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> inputs;
  if (!CollectInputs(std::vector<std::filesystem::path>(argv + 1, argv + argc), inputs)) return 1;
  // Seeds that are not there test nothing: a wrong folder must not pass.
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const std::filesystem::path& file : inputs) Replay(file);
  std::fprintf(stderr, "replayed %zu inputs\n", inputs.size());
  return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  return velmora::ReplayAll(argc, argv);
}
