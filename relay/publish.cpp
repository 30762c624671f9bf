/*
 * Reads the last published table back, and replaces it together with the day's history copy.
 * publish compares the new text with latest.json before it writes, then sends the files through
 * writeAtomically, which fills a new file beside the target, flushes it and renames it over the
 * target. A failed history copy leaves latest.json untouched. The comparison and the writes are
 * separate steps, so runRound holds the folder's lock around them.
 */
#include "relay/publish.h"

#include "rates/fetch_rates.h"
#include "relay/folder.h"
#include "relay/merge.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace cambrel::relay {
namespace fs = std::filesystem;

namespace {

// A published table is a few kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxPublishedBytes = 4 * 1024 * 1024;

Error systemError(const std::string& what, const fs::path& path) {
  return Error{what + " " + path.string() + ": " + std::strerror(errno)};
}

// Flushing a file doesn't cover its name: a rename is sure to outlast a crash once the folder
// holding it is flushed too.
bool syncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<RatesDocument> readPublished(const fs::path& dir) {
  const auto text = readRegularBeneath(dir, "latest.json", kMaxPublishedBytes);
  if (!text) return std::nullopt;
  auto document = ratesFromResponse(200, *text);
  if (!document) return std::nullopt;
  return std::move(document).value();
}

std::string publishedText(const RatesDocument& document) { return toJson(document).dump() + "\n"; }

Result<bool> writeAtomically(const fs::path& path, const std::string& bytes) {
  // A new name each time, created only if nothing (not even a link) stands there.
  static thread_local std::mt19937 random(std::random_device{}());
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = path.string() + std::string(kTemporaryMarker) + std::to_string(::getpid()) + "-" +
                std::to_string(random() % 1000000);
    // O_EXCL fails with EEXIST on a link as on a file, so a taken name costs one of the eight
    // tries. Another error would not go away with a new name, so the loop ends there.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return systemError("cannot create", temporary);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Built before close and unlink, which may overwrite errno.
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
  struct stat info {};
  // lstat looks at the entry itself: a link to a folder satisfies create_directories but fails
  // here.
  if (::lstat((dir / "history").c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return Error{(dir / "history").string() + " is not a folder of its own (a link?)"};
  }
  const std::string text = publishedText(document);
  const fs::path latest = dir / "latest.json";
  // A missing latest.json reads as empty and counts as changed, since the text has at least its
  // newline. The history copy is written either way, so a new day gets its file even from an
  // unchanged table.
  const bool changed = readRegularBeneath(dir, "latest.json", kMaxPublishedBytes).value_or("") != text;
  // The history copy first: latest.json is what readers take, so it changes last.
  auto day = writeAtomically(dir / "history" / (isoTime(nowMs).substr(0, 10) + ".json"), text);
  if (!day) return day.error();
  if (changed) {
    auto written = writeAtomically(latest, text);
    if (!written) return written.error();
  }
  return changed;
}

}  // namespace cambrel::relay
