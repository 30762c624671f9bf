/*
 * Opens files beneath a directory one path component at a time, so a symbolic link at any step
 * below the starting folder fails the open, and reads them whole under a size cap. Fd owns each
 * descriptor on the way, so an early return closes what was opened. The lock and the clean-up go
 * together: the clean-up unlinks by name alone and cannot tell an abandoned temporary from one in
 * use, so its caller needs the lock first.
 */
#include "relay/folder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cambrel::relay {
namespace fs = std::filesystem;

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this check a self-move would close the very descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

// For "series/EUR/weekly.json" this opens series under `dir`, EUR under that, then the file. `dir`
// stays the caller's and is not closed. A leading, doubled or trailing slash gives an empty
// component and is refused.
Fd openRegularBeneath(int dir, std::string_view relative) {
  Fd current;
  int at = dir;
  while (true) {
    const std::size_t slash = relative.find('/');
    const std::string name(relative.substr(0, slash));
    if (name.empty() || name == "." || name == "..") return {};
    const bool last = slash == std::string_view::npos;
    // O_NONBLOCK: a FIFO planted under the name must not hang the caller before fstat refuses it.
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (last ? O_NONBLOCK : O_DIRECTORY);
    Fd next(::openat(at, name.c_str(), flags));
    if (!next) return {};
    // The assignment closes the parent folder, which is only possible once the openat relative to
    // it has returned.
    current = std::move(next);
    at = current.get();
    if (last) break;
    relative.remove_prefix(slash + 1);
  }
  struct stat info {};
  if (::fstat(current.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return current;
}

std::optional<std::string> readRegularBeneath(const fs::path& dir, std::string_view relative, std::size_t maxBytes) {
  Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return std::nullopt;
  Fd file = openRegularBeneath(folder.get(), relative);
  if (!file) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) return std::nullopt;
  std::string bytes;
  char buffer[16384];
  while (true) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // The file can grow after the fstat above, so the cap is checked again on what was really
    // read.
    if (bytes.size() > maxBytes) return std::nullopt;
  }
  return bytes;
}

Result<FolderLock> FolderLock::acquire(const fs::path& dir) {
  const fs::path path = dir / ".lock";
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return Error{"cannot open " + path.string() + ": " + std::strerror(errno)};
  // The lock lives as long as the open descriptor, so destroying the FolderLock releases it; the
  // .lock file itself stays.
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return Error{"cannot lock " + path.string() + ": " + std::strerror(errno)};
  }
  return FolderLock(std::move(fd));
}

namespace {

void removeTemporariesIn(const fs::path& folder) {
  struct stat info {};
  // lstat looks at the name itself, so a link to a folder is skipped rather than entered.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(kTemporaryMarker) != std::string::npos) ::unlink(entry.path().c_str());  // a link goes, not its target
  }
}

}  // namespace

void removeLeftoverTemporaries(const fs::path& dir) {
  removeTemporariesIn(dir);
  removeTemporariesIn(dir / "history");
  struct stat info {};
  if (::lstat((dir / "series").c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "series", ec)) {
    removeTemporariesIn(entry.path());
  }
}

}  // namespace cambrel::relay
