// platform_posix.cpp: the platform door on Linux and other POSIX systems.
// Sharing modes are emulated with flock: readers take a shared lock, writers
// an exclusive one, so a file that this run reads can never be emptied by it.
#include "core/platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <iterator>
#include <vector>

extern "C" char __executable_start;  // start of the program's image (GNU ld)

namespace velmora::platform {
namespace {

int savedArgc = 0;
char** savedArgv = nullptr;

struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool reading;  // open for reading, or the console's own file
};
// Files this run holds open, for reading or writing, and the file standard
// output goes to; a writer is refused on any of them even where the file
// system does not lock, as the lock of the reader or of the other writer
// would refuse it. A device is refused only where this run reads it.
std::vector<FileIdentity> filesOpen;

// A character or block device: a lock on it is machine-wide and says nothing
// about this run's data, and many writers may share it.
bool IsDevice(const struct stat& info) {
  return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
}

bool IsLockUnsupported(int code) {
  return code == ENOLCK || code == EOPNOTSUPP;
}

// A missing file reads "File not found" when its directory exists and
// "Invalid filename" when the directory itself is missing.
int TranslateMissing(const std::string& path, int code) {
  if (code != ENOENT) return code;
  const std::size_t dirLength = DirectoryPartLength(path);
  if (dirLength == 0) return code;
  struct stat dirInfo;
  const std::string dir = path.substr(0, dirLength);
  if (::stat(dir.c_str(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode)) return ENOTDIR;
  return code;
}

int OpenRetrying(const char* path, int flags) {
  for (;;) {
    const int fd = ::open(path, flags | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int LockRetrying(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// A lock held by someone else means the file is in use: access denied.
int TranslateLockError(int code) {
  return code == EWOULDBLOCK ? EACCES : code;
}

bool IsHeldOpen(const struct stat& info) {
  const bool device = IsDevice(info);
  for (const FileIdentity& held : filesOpen) {
    if (held.device == info.st_dev && held.inode == info.st_ino && (held.reading || !device)) {
      return true;
    }
  }
  return false;
}

void ForgetFile(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return;
  // The latest entry is this file's; an earlier one may be the console's.
  for (auto it = filesOpen.rbegin(); it != filesOpen.rend(); ++it) {
    if (it->device == info.st_dev && it->inode == info.st_ino) {
      filesOpen.erase(std::next(it).base());
      return;
    }
  }
}

// Keeps the standard descriptors taken, so that no data file is opened on
// them. A closed standard output becomes a read-only /dev/null: every console
// write then fails, as writing to a closed output must.
void ReserveStandardDescriptor(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int opened = ::open("/dev/null", O_RDONLY);
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

}  // namespace

void StartProcess(int argc, char** argv) {
  savedArgc = argc;
  savedArgv = argv;
  for (int fd = 0; fd <= 2; ++fd) ReserveStandardDescriptor(fd);
  // Standard output redirected into a file or a named pipe is written by
  // this run as well: no file the run creates may be made over it, or the
  // console text would overwrite the data or run into it while the run
  // reports success. A device such as /dev/null may be both.
  struct stat console;
  if (::fstat(STDOUT_FILENO, &console) == 0 &&
      (S_ISREG(console.st_mode) || S_ISFIFO(console.st_mode))) {
    filesOpen.push_back({console.st_dev, console.st_ino, true});
  }
  // A reader that went away shows as a failed write (EPIPE), not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // So does a file that reaches the size limit (EFBIG): it is a full disk to
  // the run, which ends with its message instead of being killed.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool Argument(std::size_t n, std::string& argument) {
  if (savedArgv == nullptr || n >= static_cast<std::size_t>(savedArgc) || savedArgv[n] == nullptr) {
    return false;
  }
  argument = savedArgv[n];
  return true;
}

std::size_t DirectoryPartLength(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

int OpenForReading(const std::string& path, FileHandle& file) {
  file = kNoFile;
  const int fd = OpenRetrying(path.c_str(), O_RDONLY);
  if (fd < 0) return TranslateMissing(path, errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return code;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  const int lockError = IsDevice(info) ? 0 : LockRetrying(fd, LOCK_SH);
  if (lockError != 0 && !IsLockUnsupported(lockError)) {
    ::close(fd);
    return TranslateLockError(lockError);
  }
  filesOpen.push_back({info.st_dev, info.st_ino, true});
  file = fd;
  return 0;
}

int OpenDatabaseForReading(const std::string& path, FileHandle& file) {
  return OpenForReading(path, file);
}

// Opens `path` for writing without waiting, making it when it is missing;
// `made` tells whether this call made it, so that the mode the umask gave a
// new file is not taken for a read-only file that was there before. A named
// pipe without a reader fails at once (ENXIO) instead of waiting for one.
int OpenOrMake(const char* path, bool& made) {
  for (;;) {
    int fd = OpenRetrying(path, O_WRONLY | O_NONBLOCK | O_CREAT | O_EXCL);
    if (fd >= 0) {
      made = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = OpenRetrying(path, O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      made = false;
      return fd;
    }
    // Gone in between, or a dangling symbolic link: a link is followed to
    // make its target, which then is the run's own.
    if (errno != ENOENT) return -1;
    struct stat link;
    if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
      fd = OpenRetrying(path, O_WRONLY | O_NONBLOCK | O_CREAT);
      made = fd >= 0;
      return fd;
    }
  }
}

// A named pipe that could not be opened for want of a reader is refused as
// read-only when its mode has no write bit, as any other file would be.
int TranslateNoReader(const std::string& path, int code) {
  if (code != ENXIO) return code;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode) && (info.st_mode & 0222) == 0) {
    return EACCES;
  }
  return code;
}

int CreateForWriting(const std::string& path, FileHandle& file) {
  file = kNoFile;
  // No O_TRUNC: the file is emptied only once it is known to be ours.
  bool made = false;
  const int fd = OpenOrMake(path.c_str(), made);
  if (fd < 0) return TranslateNoReader(path, TranslateMissing(path, errno));
  struct stat info;
  int code = 0;
  if (::fstat(fd, &info) != 0) {
    code = errno;
  } else if (!made && (info.st_mode & 0222) == 0) {
    code = EACCES;  // read-only, also for root and also a device
  } else if (IsHeldOpen(info)) {
    code = EACCES;  // this run is reading or writing it, or it is the console's
  } else if (!IsDevice(info)) {
    const int lockError = LockRetrying(fd, LOCK_EX);
    if (lockError != 0 && !IsLockUnsupported(lockError)) code = TranslateLockError(lockError);
  }
  if (code == 0 && S_ISREG(info.st_mode)) {
    while (::ftruncate(fd, 0) != 0) {
      if (errno != EINTR) {
        code = errno;
        break;
      }
    }
  }
  // The checks are done: writes to a pipe or device may wait from now on.
  if (code == 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) code = errno;
  }
  if (code != 0) {
    ::close(fd);
    return code;
  }
  filesOpen.push_back({info.st_dev, info.st_ino, false});
  file = fd;
  return 0;
}

int ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(file), buffer, capacity);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

// A short write is no failure, but the rest must still go out;
// EINTR means nothing was written, so ask again.
int WriteAll(FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(file), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress and no error: give up rather than spin
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int CloseFile(FileHandle file) {
  const int fd = static_cast<int>(file);
  ForgetFile(fd);
  // Never retried: after EINTR the descriptor is gone already on Linux.
  return ::close(fd) == 0 ? 0 : errno;
}

FileHandle StandardOutput() {
  return STDOUT_FILENO;
}

bool NamesOpenFile(const std::string& path, FileHandle file) {
  struct stat named;
  struct stat open;
  return ::stat(path.c_str(), &named) == 0 && ::fstat(file, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool IsCharacterDevice(FileHandle file) {
  struct stat info;
  return ::fstat(static_cast<int>(file), &info) == 0 && S_ISCHR(info.st_mode);
}

IoErrorKind KindOfIoError(int code) {
  switch (code) {
    case ENOENT:
      return IoErrorKind::kFileNotFound;
    case ENOTDIR:
      return IoErrorKind::kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return IoErrorKind::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
      return IoErrorKind::kAccessDenied;
    default:
      return IoErrorKind::kOther;
  }
}

std::string ProgramFileName() {
  std::string path;
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n > 0) {
    path.assign(buffer, static_cast<std::size_t>(n));
  } else if (savedArgv != nullptr && savedArgv[0] != nullptr) {
    path = savedArgv[0];
  }
  return path.substr(DirectoryPartLength(path));
}

std::uint32_t ImageOffset(const void* address) {
  const auto start = reinterpret_cast<std::uintptr_t>(&__executable_start);
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - start);
}

void EndProcess(int status) {
  ::_exit(status);
}

}  // namespace velmora::platform
