// A few of the relay's files kept under one storage key, so that what was looked at once shows again
// without a network: named bodies, least recently used first ([[name, body], ...]), the oldest
// dropped past a cap. The loaders of past days and of rate series each keep theirs in one.
#pragma once

#include "rates/json_input.h"
#include "services/storage.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cambrel {

class KeptFiles {
 public:
  using Json = nlohmann::ordered_json;

  KeptFiles(Storage& storage, std::string_view key, std::size_t cap) : storage_(storage), key_(key), cap_(cap) {}

  // What the key holds, on the first call only; none when it holds nothing or what it holds cannot be
  // read, which is then no copy: the next file kept replaces it.
  std::optional<Json> readOnce(const JsonBounds& bounds) {
    if (read_) return std::nullopt;
    read_ = true;
    const auto text = storage_.read(key_);
    if (!text) return std::nullopt;
    return parseJsonInput(*text, bounds);
  }

  // Takes the entries of a stored list that `valid(name, body)` accepts and drops the rest.
  template <class Valid>
  void restore(const Json& list, Valid&& valid) {
    if (!list.is_array()) return;
    for (const Json& item : list) {
      if (item.is_array() && item.size() == 2 && item[0].is_string() && valid(item[0].get_ref<const std::string&>(), item[1])) {
        files_.push_back(item);
      }
    }
  }

  // The body kept as `name`, which becomes the most recently used.
  const Json* use(std::string_view name) {
    for (auto it = files_.begin(); it != files_.end(); ++it) {
      if ((*it)[0].get_ref<const std::string&>() != name) continue;
      Json used = std::move(*it);
      files_.erase(it);
      files_.push_back(std::move(used));
      return &files_.back()[1];
    }
    return nullptr;
  }

  // Keeps `body` as `name`, the most recently used, in place of what it held before.
  void put(const std::string& name, Json body) {
    for (auto it = files_.begin(); it != files_.end(); ++it) {
      if ((*it)[0].get_ref<const std::string&>() == name) {
        files_.erase(it);
        break;
      }
    }
    files_.push_back(Json::array({name, std::move(body)}));
    while (files_.size() > cap_) files_.erase(files_.begin());
  }

  const Json& list() const { return files_; }

  // Storage full: what is kept stays in memory for this run.
  void write(const Json& record) { storage_.write(key_, record.dump()); }

 private:
  Storage& storage_;
  std::string key_;
  std::size_t cap_;
  bool read_ = false;
  Json files_ = Json::array();
};

}  // namespace cambrel
