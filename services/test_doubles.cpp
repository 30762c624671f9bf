/*
 * Keeps storage texts in a map under a size limit, queues HTTP callbacks until the test answers
 * the oldest, and calls a clipboard callback before writeText returns.
 */
#include "services/test_doubles.h"

#include <utility>

namespace cambrel {

std::optional<std::string> MemoryStorage::read(std::string_view key) {
  auto it = items_.find(key);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

bool MemoryStorage::write(std::string_view key, std::string_view text) {
  if (full_) return false;
  // The text being replaced does not count, nor do key names: with a capacity of 10 and 6 bytes
  // under "a", 9 bytes fit under "a" but 5 under "b" do not.
  std::size_t total = text.size();
  for (const auto& [name, held] : items_) {
    if (name != key) total += held.size();
  }
  if (total > capacity_) return false;
  items_.insert_or_assign(std::string(key), std::string(text));
  return true;
}

void ScriptedHttpClient::get(const std::string& url, Done done) {
  requests_.push_back(url);
  pending_.push_back(std::move(done));
}

bool ScriptedHttpClient::respond(int status, std::string body) {
  if (pending_.empty()) return false;
  // Taken off the queue before it runs, so a callback that calls get() again finds the queue
  // consistent.
  Done done = std::move(pending_.front());
  pending_.pop_front();
  done(HttpResponse{status, std::move(body)});
  return true;
}

bool ScriptedHttpClient::fail(std::string message) {
  if (pending_.empty()) return false;
  Done done = std::move(pending_.front());
  pending_.pop_front();
  done(Error{std::move(message)});
  return true;
}

void RecordingClipboard::writeText(const std::string& text, Done done) {
  if (!refusing_) written_.push_back(text);
  done(!refusing_);
}

}  // namespace cambrel
