/*
 * Keeps one restored state and compares the file's stat with the last one seen to decide whether
 * to build it anew.
 */
#include "search/record_cache.h"

#include "host/record_copy.h"

#include <sys/stat.h>

namespace cambrel::search {

RecordCache::RecordCache(std::filesystem::path file, LocaleService& locale) : file_(std::move(file)), locale_(locale) {}

const AppState& RecordCache::current(std::int64_t nowMs) {
  Seen now;
  struct stat info {};
  // Taken before the read, so a file replaced meanwhile differs at the next call. A missing file
  // leaves the defaults.
  if (::stat(file_.c_str(), &info) == 0) now = Seen{true, info.st_ino, info.st_size, info.st_mtim};
  const bool same = record_ && now.exists == seen_.exists && now.inode == seen_.inode && now.size == seen_.size &&
                    now.modified.tv_sec == seen_.modified.tv_sec && now.modified.tv_nsec == seen_.modified.tv_nsec;
  if (!same) {
    record_ = std::make_unique<cli::SavedRecord>(now.exists ? host::readRecordCopy(file_) : std::nullopt, locale_, nowMs);
    seen_ = now;
  }
  return record_->state();
}

}  // namespace cambrel::search
