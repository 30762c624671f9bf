/*
 * Finds the data folder and reads or replaces the record copy inside it. A write goes to a
 * uniquely named temporary file, is flushed and closed, and only then takes the copy's name, so
 * readers opening that name find a complete file. Failures come back as empty or false rather than
 * as exceptions for the file steps checked here.
 */
#include "host/record_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace cambrel::host {

std::filesystem::path dataFolderOf(std::string_view identifier) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  // A relative value is skipped in favour of HOME; without HOME the base is /.local/share.
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : "/") / ".local/share";
  }
  return base / std::string(identifier);
}

std::filesystem::path recordCopyPath(const std::filesystem::path& dataFolder) { return dataFolder / "state.json"; }

std::optional<std::string> readRecordCopy(const std::filesystem::path& file, std::size_t maxBytes) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // Checked before reading, so an oversized file is never loaded; exactly maxBytes is accepted.
  if (error || size > maxBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

namespace {

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) return false;
    // write may take only part of the text, so the rest goes round again.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable.
void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool writeRecordCopy(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The same folder means the same file system, which rename needs to replace the file in one
  // step.
  std::string temp = (folder / (file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // Data is flushed before the rename, or a crash could leave the new name on incomplete contents.
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  syncFolder(folder);
  return true;
}

}  // namespace cambrel::host
