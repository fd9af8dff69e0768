// wine_helper.cpp: what the Wine end-to-end tests need from another Windows
// process.
//   wine_helper hold FILE exclusive|reading|writing RELEASE
//     opens FILE as another program would (no sharing at all; reading while
//     others may read; writing while others may read), prints "held", and
//     keeps it open until the file RELEASE exists (at most two minutes).
//   wine_helper run COMMANDFILE
//     starts the raw command line held in COMMANDFILE, exactly as written,
//     with this process's standard handles, and ends with its exit status.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Hold(const char* path, const char* access, const char* release) {
  DWORD desired = GENERIC_READ;
  DWORD share = 0;
  if (std::strcmp(access, "reading") == 0) {
    share = FILE_SHARE_READ;
  } else if (std::strcmp(access, "writing") == 0) {
    desired = GENERIC_WRITE;
    share = FILE_SHARE_READ;
  } else if (std::strcmp(access, "exclusive") != 0) {
    std::fprintf(stderr, "unknown access %s\n", access);
    return 2;
  }
  const HANDLE file =
      CreateFileA(path, desired, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot open %s: error %lu\n", path, GetLastError());
    return 2;
  }
  std::printf("held\n");
  std::fflush(stdout);
  for (int waited = 0; waited < 120000; waited += 20) {
    if (GetFileAttributesA(release) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(20);
  }
  CloseHandle(file);
  return 0;
}

int Run(const char* commandFile) {
  std::FILE* in = std::fopen(commandFile, "rb");
  if (in == nullptr) return 2;
  std::string line;
  for (int c; (c = std::fgetc(in)) != EOF && c != '\r' && c != '\n';) line += static_cast<char>(c);
  std::fclose(in);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", line.c_str(), GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "run") == 0) return Run(argv[2]);
  std::fprintf(stderr, "usage: wine_helper hold FILE exclusive|reading|writing RELEASE\n"
                       "       wine_helper run COMMANDFILE\n");
  return 2;
}
