// The service's one piece of memory: the user's state restored from the host's copy of the saved
// record, kept until the file changes (another inode, size or modification time), so that a query
// usually reads nothing. The copy is only ever read.
#pragma once

#include "cli/saved_record.h"
#include "services/locale.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>

namespace cambrel::search {

class RecordCache {
 public:
  RecordCache(std::filesystem::path file, LocaleService& locale);

  // The state as the copy holds it now (the built-in table and the default list while there is none).
  const AppState& current(std::int64_t nowMs);

 private:
  struct Seen {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};
  };
  std::filesystem::path file_;
  LocaleService& locale_;
  Seen seen_;
  std::unique_ptr<cli::SavedRecord> record_;
};

}  // namespace cambrel::search
