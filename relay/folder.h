// The published folder's files, opened without following links: a link planted in the folder (or a
// folder swapped for one) never makes the relay read or write anything outside it.
#pragma once

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::relay {

// Owns a descriptor; -1 when empty.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// `relative` ("history/2026-12-18.json") opened for reading under the folder `dir` (a descriptor):
// every component must be a real folder and the last a regular file; no link, no "..", no FIFO.
Fd openRegularBeneath(int dir, std::string_view relative);

// The whole file through openRegularBeneath, when it is at most `maxBytes`.
std::optional<std::string> readRegularBeneath(const std::filesystem::path& dir, std::string_view relative,
                                              std::size_t maxBytes);

// The name temporary files take beside their target; the next round removes any a killed one left.
inline constexpr std::string_view kTemporaryMarker = ".tmp-";

// Held from reading the published table to the last rename, so that two rounds on one folder (a
// timer's fetch and serve's own) publish one after the other and an older table never replaces a
// newer one. Blocks until the lock is free.
class FolderLock {
 public:
  static Result<FolderLock> acquire(const std::filesystem::path& dir);

 private:
  explicit FolderLock(Fd fd) : fd_(std::move(fd)) {}
  Fd fd_;
};

// Removes the temporary files a killed round left in the folder, history/ and series/*/.
void removeLeftoverTemporaries(const std::filesystem::path& dir);

}  // namespace cambrel::relay
