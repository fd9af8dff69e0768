// wine_helper.cpp: what the Wine end-to-end tests need from another Windows
// process. Its arguments are read as UTF-16 (GetCommandLineW), so file names
// outside the system's code page reach it whole.
//   wine_helper hold FILE exclusive|reading|writing RELEASE
//     opens FILE as another program would (no sharing at all; reading while
//     others may read; writing while others may read), prints "held", and
//     keeps it open until the file RELEASE exists (at most two minutes).
//   wine_helper run COMMANDFILE
//     starts the raw command line held in COMMANDFILE as UTF-8, exactly as
//     written (turned into UTF-16 and nothing else), with this process's
//     standard handles, and ends with its exit status.
//   wine_helper without-output PROGRAM ARGUMENT...
//     starts the rest of its own raw command line, from PROGRAM on, exactly
//     as written, with this process's standard input and error but no
//     standard output handle at all, and ends with its exit status.
//   wine_helper units ARGUMENT...
//     prints each argument as the system handed it over: its UTF-16 code
//     units in four hex digits, separated by blanks, one line per argument.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// shellapi.h needs the declarations of windows.h before it.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(argv[i]);
  LocalFree(argv);
  return arguments;
}

// For messages: the console of the tests reads UTF-8.
std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

int Hold(const std::wstring& path, const std::wstring& access, const std::wstring& release) {
  DWORD desired = GENERIC_READ;
  DWORD share = 0;
  if (access == L"reading") {
    share = FILE_SHARE_READ;
  } else if (access == L"writing") {
    desired = GENERIC_WRITE;
    share = FILE_SHARE_READ;
  } else if (access != L"exclusive") {
    std::fprintf(stderr, "unknown access %s\n", Utf8(access).c_str());
    return 2;
  }
  const HANDLE file = CreateFileW(path.c_str(), desired, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot open %s: error %lu\n", Utf8(path).c_str(), GetLastError());
    return 2;
  }
  std::printf("held\n");
  std::fflush(stdout);
  for (int waited = 0; waited < 120000; waited += 20) {
    if (GetFileAttributesW(release.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(20);
  }
  CloseHandle(file);
  return 0;
}

// Starts the raw command line `line` with these standard handles and waits
// for it; its exit status, or 2 when it could not be started.
int StartAndWait(std::wstring line, HANDLE input, HANDLE output, HANDLE error) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", Utf8(line).c_str(), GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

int Run(const std::wstring& commandFile) {
  std::FILE* in = _wfopen(commandFile.c_str(), L"rb");
  if (in == nullptr) return 2;
  std::string bytes;
  for (int c; (c = std::fgetc(in)) != EOF && c != '\r' && c != '\n';) bytes += static_cast<char>(c);
  std::fclose(in);

  // The line is UTF-8; a byte that is none stops here, rather than start a
  // program with a guessed name.
  std::wstring line;
  if (!bytes.empty()) {
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) {
      std::fprintf(stderr, "the command line is no UTF-8: error %lu\n", GetLastError());
      return 2;
    }
    line.resize(n);
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                        line.data(), n);
  }

  return StartAndWait(line, GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                      GetStdHandle(STD_ERROR_HANDLE));
}

// This process's raw command line after its first `words` words (blanks
// separate words, a double quote switches quoting on and off), from the
// first byte of the next word on, exactly as written.
std::wstring CommandLineAfter(int words) {
  const std::wstring line = GetCommandLineW();
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < line.size() && line[at] <= L' ') ++at;
  };
  for (int word = 0; word < words; ++word) {
    skipBlanks();
    bool quoted = false;
    for (; at < line.size() && (quoted || line[at] > L' '); ++at) {
      if (line[at] == L'"') quoted = !quoted;
    }
  }
  skipBlanks();
  return line.substr(at);
}

int WithoutOutput() {
  return StartAndWait(CommandLineAfter(2), GetStdHandle(STD_INPUT_HANDLE), nullptr,
                      GetStdHandle(STD_ERROR_HANDLE));
}

int Units(const std::vector<std::wstring>& arguments) {
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    for (std::size_t at = 0; at < argument.size(); ++at) {
      std::printf(at == 0 ? "%04X" : " %04X", static_cast<unsigned>(argument[at]));
    }
    std::printf("\n");
  }
  return std::fflush(stdout) == 0 ? 0 : 2;
}

}  // namespace

int main() {
  const std::vector<std::wstring> args = Arguments();
  if (args.size() == 5 && args[1] == L"hold") return Hold(args[2], args[3], args[4]);
  if (args.size() == 3 && args[1] == L"run") return Run(args[2]);
  if (args.size() >= 3 && args[1] == L"without-output") return WithoutOutput();
  if (args.size() >= 2 && args[1] == L"units") return Units(args);
  std::fprintf(stderr,
               "usage: wine_helper hold FILE exclusive|reading|writing RELEASE\n"
               "       wine_helper run COMMANDFILE\n"
               "       wine_helper without-output PROGRAM ARGUMENT...\n"
               "       wine_helper units ARGUMENT...\n");
  return 2;
}
