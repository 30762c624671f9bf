/*
 * Keeps the published table as JSON text in a folder and reads it back. publish renders the
 * document once and sends the same bytes through writeAtomically to the day's history file and, if
 * they differ from what is there, to latest.json, which readPublished parses again for a later
 * round. The folder is the sole state between calls. A temporary file's name consists of the
 * target and the process id, so writes to one path within a process must not overlap.
 */
#include "relay/publish.h"

#include "rates/fetch_rates.h"
#include "relay/merge.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace cambrel::relay {
namespace fs = std::filesystem;

namespace {

// A published table is a few kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxPublishedBytes = 4 * 1024 * 1024;

// Reads errno, so it has to run before close or unlink, which may change it.
Error systemError(const std::string& what, const fs::path& path) {
  return Error{what + " " + path.string() + ": " + std::strerror(errno)};
}

// A rename changes the folder, not the file's contents, so the folder needs its own fsync for the
// new name to survive a power cut.
bool syncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<RatesDocument> readPublished(const fs::path& dir) {
  std::error_code ec;
  const fs::path file = dir / "latest.json";
  // On failure file_size returns the largest possible value and sets ec, so a missing file leaves
  // here too and the caller sees no previous table.
  if (fs::file_size(file, ec) > kMaxPublishedBytes || ec) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  auto document = ratesFromResponse(200, text.str());
  if (!document) return std::nullopt;
  return std::move(document).value();
}

std::string publishedText(const RatesDocument& document) { return toJson(document).dump() + "\n"; }

Result<bool> writeAtomically(const fs::path& path, const std::string& bytes) {
  // Placed beside the target, so both are in one folder and rename can replace the target in a
  // single step.
  const fs::path temporary = path.string() + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return systemError("cannot create", temporary);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Error error = systemError("cannot write", temporary);
      ::close(fd);
      ::unlink(temporary.c_str());
      return error;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    Error error = systemError("cannot flush", temporary);
    ::unlink(temporary.c_str());
    return error;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    Error error = systemError("cannot rename onto", path);
    ::unlink(temporary.c_str());
    return error;
  }
  syncFolder(path.parent_path());
  return true;
}

Result<bool> publish(const fs::path& dir, const RatesDocument& document, std::int64_t nowMs) {
  std::error_code ec;
  fs::create_directories(dir / "history", ec);
  if (ec) return Error{"cannot create " + (dir / "history").string() + ": " + ec.message()};
  const std::string text = publishedText(document);
  const fs::path latest = dir / "latest.json";
  std::string old;
  if (std::ifstream in{latest, std::ios::binary}) {
    std::ostringstream buffer;
    buffer << in.rdbuf();
    old = buffer.str();
  }
  // Without a latest.json, old stays empty and cannot equal text, which ends in a newline, so a
  // first table counts as changed.
  const bool changed = old != text;
  // The history copy first: latest.json is what readers take, so it changes last.
  auto day = writeAtomically(dir / "history" / (isoTime(nowMs).substr(0, 10) + ".json"), text);
  // A failed history copy ends the call with latest.json untouched.
  if (!day) return day.error();
  if (changed) {
    auto written = writeAtomically(latest, text);
    if (!written) return written.error();
  }
  return changed;
}

}  // namespace cambrel::relay
