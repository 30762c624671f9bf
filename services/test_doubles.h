// Native stand-ins for the platform services, for tests and benchmarks: an in-memory storage, a
// clock the test sets, an HTTP client that answers from a script, and a clipboard and console that
// record what they were given. Nothing here touches the network, the disk or the desktop.
#pragma once

#include "services/clipboard.h"
#include "services/clock.h"
#include "services/console.h"
#include "services/http.h"
#include "services/storage.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace cambrel {

class MemoryStorage final : public Storage {
 public:
  std::optional<std::string> read(std::string_view key) override;
  bool write(std::string_view key, std::string_view text) override;

  // Refuse every further write, as a full storage does.
  void setFull(bool full) { full_ = full; }
  // Refuse a write that would make all texts together longer than this, as a quota does.
  void setCapacity(std::size_t bytes) { capacity_ = bytes; }
  const std::map<std::string, std::string, std::less<>>& items() const { return items_; }

 private:
  std::map<std::string, std::string, std::less<>> items_;
  bool full_ = false;
  std::size_t capacity_ = static_cast<std::size_t>(-1);
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t nowMs = 0) : now_(nowMs) {}
  std::int64_t nowMs() override { return now_; }
  void set(std::int64_t nowMs) { now_ = nowMs; }
  void advance(std::int64_t ms) { now_ += ms; }

 private:
  std::int64_t now_;
};

// Requests wait until the test answers them, oldest first, so a test can look at the state while a
// request is out.
class ScriptedHttpClient final : public HttpClient {
 public:
  void get(const std::string& url, Done done) override;

  std::size_t pending() const { return pending_.size(); }
  // Every address asked for, in order, answered or not.
  const std::vector<std::string>& requests() const { return requests_; }
  // False when nothing is pending.
  bool respond(int status, std::string body);
  bool fail(std::string message);

 private:
  std::deque<Done> pending_;
  std::vector<std::string> requests_;
};

// Writes complete at once, successfully unless the test refuses them.
class RecordingClipboard final : public Clipboard {
 public:
  void writeText(const std::string& text, Done done) override;

  void setRefusing(bool refusing) { refusing_ = refusing; }
  const std::vector<std::string>& written() const { return written_; }

 private:
  std::vector<std::string> written_;
  bool refusing_ = false;
};

class RecordingConsole final : public Console {
 public:
  void error(std::string_view message) override { errors_.emplace_back(message); }
  void warning(std::string_view message) override { warnings_.emplace_back(message); }
  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

}  // namespace cambrel
