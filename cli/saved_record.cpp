#include "cli/saved_record.h"

#include "services/services.h"
#include "state/app_store.h"

#include <string_view>
#include <utility>

namespace cambrel::cli {
namespace {

// The saved record as the store's storage: reads give the record, writes are refused, so that the
// store's restore runs exactly as in the window and nothing can reach the disk.
class RecordStorage final : public Storage {
 public:
  explicit RecordStorage(std::optional<std::string> record) : record_(std::move(record)) {}
  std::optional<std::string> read(std::string_view key) override {
    if (key != kStateKey) return std::nullopt;
    return record_;
  }
  bool write(std::string_view, std::string_view) override { return false; }

 private:
  std::optional<std::string> record_;
};

// Nothing here asks a relay or copies; these answer the store should it ever ask.
class NoHttp final : public HttpClient {
 public:
  void get(const std::string&, Done done) override { done(Error{"no network outside the window"}); }
};
class NoClipboard final : public Clipboard {
 public:
  void writeText(const std::string&, Done done) override { done(false); }
};
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t nowMs) : now_(nowMs) {}
  std::int64_t nowMs() override { return now_; }

 private:
  std::int64_t now_;
};
class SilentConsole final : public Console {
 public:
  void error(std::string_view) override {}
  void warning(std::string_view) override {}
};

}  // namespace

struct SavedRecord::Parts {
  Parts(std::optional<std::string> record, LocaleService& locale, std::int64_t nowMs)
      : storage(std::move(record)), clock(nowMs), store(Services{storage, http, clock, clipboard, console, locale}) {}
  RecordStorage storage;
  NoHttp http;
  FixedClock clock;
  NoClipboard clipboard;
  SilentConsole console;
  AppStore store;
};

SavedRecord::SavedRecord(std::optional<std::string> record, LocaleService& locale, std::int64_t nowMs)
    : parts_(std::make_unique<Parts>(std::move(record), locale, nowMs)) {
  parts_->store.restoreState();
}

SavedRecord::~SavedRecord() = default;

const AppState& SavedRecord::state() const { return *parts_->store.getState(); }

}  // namespace cambrel::cli
