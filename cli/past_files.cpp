#include "cli/past_files.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace cambrel::cli {
namespace fs = std::filesystem;

namespace {

// A day's table is a few kilobytes, a year's series some 10 KB: far larger is not the relay's.
constexpr std::uintmax_t kMaxFileBytes = 4 * 1024 * 1024;

std::optional<std::string> readSmall(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxFileBytes || ec) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files of one kind beyond the newest `keepCount` by time of last use go.
void trim(const fs::path& folder, bool recursive, std::size_t keepCount) {
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  std::error_code ec;
  const auto add = [&](const fs::directory_entry& entry) {
    if (entry.is_regular_file(ec) && entry.path().extension() == ".json" && entry.path().filename() != "index.json") {
      files.emplace_back(entry.last_write_time(ec), entry.path());
    }
  };
  if (recursive) {
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) add(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(folder, ec)) add(entry);
  }
  if (files.size() <= keepCount) return;
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = keepCount; i < files.size(); ++i) fs::remove(files[i].second, ec);
}

}  // namespace

PastFiles::PastFiles(std::string address, fs::path cache, HttpsGetter get)
    : address_(std::move(address)), cache_(std::move(cache)), get_(std::move(get)) {
  while (!address_.empty() && address_.back() == '/') address_.pop_back();
}

std::optional<std::string> PastFiles::cached(const std::string& path) {
  if (cache_.empty()) return std::nullopt;
  const fs::path file = cache_ / path;
  auto bytes = readSmall(file);
  // Use counts as a write, so that trimming keeps what was looked at last.
  if (bytes) ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
  return bytes;
}

Result<Fetched, FetchFailure> PastFiles::fetch(const std::string& path, Lasting lasting) {
  if (lasting == Lasting::ForGood) {
    if (auto bytes = cached(path)) return Fetched{std::move(*bytes), true};
  }
  auto body = get_ ? get_(address_ + "/" + path) : Result<std::string>(Error{"no network"});
  if (body) {
    keep(path, *body);
    return Fetched{std::move(body).value(), false};
  }
  const bool missing = body.error().message == "HTTP 404";
  if (!missing) {
    if (auto bytes = cached(path)) return Fetched{std::move(*bytes), true};
  }
  return FetchFailure{missing, body.error().message};
}

void PastFiles::keep(const std::string& path, const std::string& bytes) {
  if (cache_.empty()) return;
  const fs::path file = cache_ / path;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // Written beside and renamed, so that a second terminal never reads half a copy.
  const fs::path temporary = file.string() + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return;
  }
  if (path.starts_with("history/")) trim(cache_ / "history", false, kMaxDays);
  if (path.starts_with("series/")) trim(cache_ / "series", true, kMaxSeries);
}

fs::path cacheFolderOf(const char* xdgCacheHome, const char* home, std::string_view identifier) {
  // Only an absolute XDG_CACHE_HOME counts, as the base directory rules say.
  if (xdgCacheHome && xdgCacheHome[0] == '/') return fs::path(xdgCacheHome) / identifier;
  if (home && home[0] == '/') return fs::path(home) / ".cache" / identifier;
  return {};
}

}  // namespace cambrel::cli
