// platform_win32.cpp: the platform door on Windows. Every data file is opened
// with CreateFileW and the share mode FILE_SHARE_READ, so the system itself
// keeps a file that is being read from being emptied, and a file that is being
// written from being read, by this run as by any other process.
//
// Standard output redirected into a file by a Unix shell, as when the programs
// run under Wine, is outside every share mode; such a file is told by its
// identity instead (see CreateForWriting).
//
// The command line and every path go through the UTF-16 ("W") functions and
// are held as UTF-8 inside the programs (windows_rules converts), so that a
// name reaches its file whatever the system's code page; no ANSI ("A")
// function that takes or gives a path or the command line is called.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/platform.h"
#include "core/platform/windows_rules.h"

namespace velmora::platform {
namespace {

static_assert(windows_rules::kFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(windows_rules::kPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(windows_rules::kTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES);
static_assert(windows_rules::kAccessDenied == ERROR_ACCESS_DENIED);
static_assert(windows_rules::kSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(windows_rules::kLockViolation == ERROR_LOCK_VIOLATION);
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// One ReadFile or WriteFile moves at most a DWORD of bytes; stay well below.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE AsHandle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}
FileHandle AsFile(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

// The error of the call that just failed. A failure never reads as success,
// even if the system left no code.
int LastError() {
  const DWORD code = ::GetLastError();
  return code != 0 ? static_cast<int>(code) : static_cast<int>(ERROR_GEN_FAILURE);
}

// The raw command line as UTF-8.
std::string CommandLine() {
  const wchar_t* const line = ::GetCommandLineW();
  if (line == nullptr) return {};
  const std::wstring_view wide(line);
  return windows_rules::Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

// The UTF-16 form of a path held as UTF-8, for the W functions. Bytes that
// are no UTF-8 fail with ERROR_NO_UNICODE_TRANSLATION and a NUL inside with
// ERROR_INVALID_NAME, before any system call: a replacement character or a
// cut name could name another file. Neither comes from the command line,
// which was UTF-16 to begin with.
int WidePath(const std::string& path, std::wstring& wide) {
  const std::optional<std::u16string> units = windows_rules::Utf16FromUtf8(path);
  if (!units) return ERROR_NO_UNICODE_TRANSLATION;
  if (units->find(u'\0') != std::u16string::npos) return ERROR_INVALID_NAME;
  wide.assign(units->begin(), units->end());
  return 0;
}

bool IsDirectory(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(handle, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The type of an open handle; FILE_TYPE_UNKNOWN also when it is no handle at all.
DWORD TypeOf(HANDLE handle) {
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(handle);
  return ::GetLastError() == NO_ERROR ? type : FILE_TYPE_UNKNOWN;
}

// What tells one file from every other: its ID on its volume and the
// volume's serial number, 0 where the system gives none (Wine gives none for
// a file that a Unix shell opened).
struct FileIdentity {
  ULONGLONG volume = 0;
  FILE_ID_128 id = {};
};

bool IdentityOf(HANDLE handle, FileIdentity& identity) {
  identity = {};
  FILE_ID_INFO info;
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
    identity.volume = info.VolumeSerialNumber;
    identity.id = info.FileId;
  } else {
    // Systems before Windows 8 know the 64-bit file index alone, which is
    // the low half of the 128-bit ID where both exist.
    BY_HANDLE_FILE_INFORMATION byHandle;
    if (!::GetFileInformationByHandle(handle, &byHandle)) return false;
    identity.volume = byHandle.dwVolumeSerialNumber;
    const ULONGLONG index = (ULONGLONG{byHandle.nFileIndexHigh} << 32) | byHandle.nFileIndexLow;
    std::memcpy(identity.id.Identifier, &index, sizeof index);
  }
  // An ID of zeros names no file; it would match every other such one.
  static constexpr FILE_ID_128 kNoId = {};
  return std::memcmp(identity.id.Identifier, kNoId.Identifier, sizeof kNoId.Identifier) != 0;
}

// The serial numbers count only where both files have one.
bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return std::memcmp(a.id.Identifier, b.id.Identifier, sizeof a.id.Identifier) == 0 &&
         (a.volume == 0 || b.volume == 0 || a.volume == b.volume);
}

// True when the file of `identity`, whose handle has the type `type`, is the
// very file that standard output goes to, which the console text would be
// written into as well. A character device, such as the console or NUL, may
// be both; a file of one type is never one of another (a pipe is no disk
// file, whatever their IDs).
bool IsStandardOutputFile(DWORD type, const FileIdentity& identity) {
  const HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (console == nullptr || console == INVALID_HANDLE_VALUE) return false;
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_UNKNOWN || type != TypeOf(console)) return false;
  FileIdentity output;
  return IdentityOf(console, output) && SameFile(identity, output);
}

// Files this run holds open for reading. The share mode keeps a disk file
// that is being read from being written; a device takes no share mode (under
// Wine), so a device that is being read is told by its identity.
struct FileBeingRead {
  HANDLE handle;
  FileIdentity identity;
};
std::vector<FileBeingRead> filesBeingRead;

bool IsBeingRead(const FileIdentity& identity) {
  for (const FileBeingRead& read : filesBeingRead) {
    if (SameFile(read.identity, identity)) return true;
  }
  return false;
}

// False when the process has no standard output, or one that takes no byte.
// A Unix shell's closed output (>&-) reaches a program under Wine as a
// handle of some file that Wine itself opened read-only, which looks like a
// disk file and fails every write: a write of no bytes finds that out without
// writing any. Only disk files and character devices are tried: the reader
// of a pipe may take a write of no bytes for the end of its input.
bool StandardOutputTakesBytes() {
  const HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (console == nullptr || console == INVALID_HANDLE_VALUE) return false;
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(console);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return false;  // no handle
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) return true;
  static const char kNothing = 0;
  DWORD written = 0;
  return ::WriteFile(console, &kNothing, 0, &written, nullptr) != 0;
}

}  // namespace

void StartProcess(int, char**) {
  // The arguments come from the raw command line in UTF-16; argv, which the
  // C runtime made through the system's code page, is not used.
  // A drive without a medium gives an error code, not a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // A run that cannot show a single line ends here, before it makes or
  // empties any file: it could not say whether it completed.
  if (!StandardOutputTakesBytes()) EndProcess(1);
}

// The split looks at blanks and quotes, which are ASCII: splitting the UTF-8
// gives the same arguments as splitting the UTF-16 would.
bool Argument(std::size_t n, std::string& argument) {
  const std::vector<std::string> arguments = windows_rules::SplitCommandLine(CommandLine());
  if (n >= arguments.size()) return false;
  argument = arguments[n];
  return true;
}

std::size_t DirectoryPartLength(std::string_view path) {
  return windows_rules::DirectoryPartLength(path);
}

int OpenForReading(const std::string& path, FileHandle& file) {
  file = kNoFile;
  std::wstring wide;
  if (const int code = WidePath(path, wide); code != 0) return code;
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  // Windows refuses a directory here by itself; the check keeps it so on
  // systems that let one through.
  if (IsDirectory(handle)) {
    ::CloseHandle(handle);
    return ERROR_ACCESS_DENIED;
  }
  if (FileIdentity identity; IdentityOf(handle, identity)) {
    filesBeingRead.push_back({handle, identity});
  }
  file = AsFile(handle);
  return 0;
}

// NUL would read as an empty database, and AUX or COM1 keep the run waiting
// for a byte that never comes (CON, in a console, for the keyboard). The
// handle's type is asked, not the name: a name that reaches a device some
// other way, such as a link, is no database either.
int OpenDatabaseForReading(const std::string& path, FileHandle& file) {
  if (const int code = OpenForReading(path, file); code != 0) return code;
  if (TypeOf(AsHandle(file)) == FILE_TYPE_CHAR) {
    (void)CloseFile(file);
    file = kNoFile;
    return ERROR_FILE_NOT_FOUND;
  }
  return 0;
}

// The share mode does the main work: a file that this run or another process
// holds without FILE_SHARE_WRITE fails with a sharing violation, and so does
// one that cmd or PowerShell redirected standard output into. The file is
// opened as it is and emptied only once every check has passed, so that a
// refusal loses no byte of it.
int CreateForWriting(const std::string& path, FileHandle& file) {
  file = kNoFile;
  std::wstring wide;
  if (const int code = WidePath(path, wide); code != 0) return code;
  // Windows refuses to replace a read-only file by itself; Wine run by root
  // does not (its read-only attribute is the mode without write bits, which
  // root may write), so the attribute is asked for first.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  const DWORD type = TypeOf(handle);
  FileIdentity identity;
  const bool identified = IdentityOf(handle, identity);
  int code = 0;
  FILE_BASIC_INFO basic;
  if (existed && ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
    // Windows replaces no hidden or system file by a normal one; kept so.
    code = ERROR_ACCESS_DENIED;
  } else if (identified && (IsBeingRead(identity) || IsStandardOutputFile(type, identity))) {
    // A device this run reads; or standard output, handed over by a Unix
    // shell that runs the program under Wine outside every share mode, whose
    // console text would be written into the data.
    code = ERROR_ACCESS_DENIED;
  } else if (existed && type == FILE_TYPE_DISK && !::SetEndOfFile(handle)) {
    code = LastError();  // opened at its start, so this empties it
  }
  if (code != 0) {
    ::CloseHandle(handle);
    return code;
  }
  file = AsFile(handle);
  return 0;
}

int ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  const DWORD ask = static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
  DWORD n = 0;
  if (::ReadFile(AsHandle(file), buffer, ask, &n, nullptr)) {
    got = n;
    return 0;
  }
  const int code = LastError();
  // A pipe whose writer has gone is at its end, as a POSIX read giving 0.
  return code == ERROR_BROKEN_PIPE ? 0 : code;
}

// A short write is no failure, but the rest must still go out.
int WriteAll(FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD ask = static_cast<DWORD>(bytes.size() < kMaxTransfer ? bytes.size() : kMaxTransfer);
    DWORD n = 0;
    if (!::WriteFile(AsHandle(file), bytes.data(), ask, &n, nullptr)) return LastError();
    if (n == 0) return ERROR_WRITE_FAULT;  // no progress and no error: give up rather than spin
    bytes.remove_prefix(n);
  }
  return 0;
}

int CloseFile(FileHandle file) {
  const HANDLE handle = AsHandle(file);
  for (auto it = filesBeingRead.begin(); it != filesBeingRead.end(); ++it) {
    if (it->handle == handle) {
      filesBeingRead.erase(it);
      break;
    }
  }
  return ::CloseHandle(handle) ? 0 : LastError();
}

// A process started without standard output gets the null handle: every
// console write then fails (invalid handle), as writing to a closed output
// must, instead of the writer taking the missing handle for a closed file.
FileHandle StandardOutput() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return handle == INVALID_HANDLE_VALUE ? AsFile(nullptr) : AsFile(handle);
}

// Opens `path` for no access at all, sharing it with everyone, so that no
// reader or writer of it is disturbed, and compares the identities. A
// device is never the file a run would create.
bool NamesOpenFile(const std::string& path, FileHandle file) {
  std::wstring wide;
  if (WidePath(path, wide) != 0) return false;
  const HANDLE named =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  FileIdentity a;
  FileIdentity b;
  const bool same = TypeOf(named) == FILE_TYPE_DISK && IdentityOf(named, a) &&
                    IdentityOf(AsHandle(file), b) && SameFile(a, b);
  ::CloseHandle(named);
  return same;
}

bool IsCharacterDevice(FileHandle file) {
  return ::GetFileType(AsHandle(file)) == FILE_TYPE_CHAR;
}

IoErrorKind KindOfIoError(int code) {
  return windows_rules::KindOfError(static_cast<std::uint32_t>(code));
}

// As UTF-8, like every name the programs hold, so the error report writes
// these bytes to the console: a name outside ASCII shows as intended on a
// console or in a file read as UTF-8 (code page 65001), not in a one-byte
// code page. When the system cannot tell the file, the command line's first
// argument, the name the program was started by, stands in.
std::string ProgramFileName() {
  std::wstring wide(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  std::string path;
  if (n > 0 && n < wide.size()) {
    path = windows_rules::Utf8FromUtf16(std::u16string(wide.begin(), wide.begin() + n));
  } else {
    const std::vector<std::string> arguments = windows_rules::SplitCommandLine(CommandLine());
    if (!arguments.empty()) path = arguments[0];
  }
  return path.substr(DirectoryPartLength(path));
}

std::uint32_t ImageOffset(const void* address) {
  const auto start = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - start);
}

void EndProcess(int status) {
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace velmora::platform
