// A few of the relay's files kept under one storage key, so that what was looked at once shows again
// without a network: named bodies, least recently used first ([[name, body], ...]), the oldest
// dropped past a cap. The loaders of past days and of rate series each keep theirs in one.
#pragma once

#include "rates/json_input.h"
#include "services/storage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cambrel {

class KeptFiles {
 public:
  using Json = nlohmann::ordered_json;

  // `key` must outlive the object, as the loaders' constant keys do.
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
    const auto it = find(name);
    if (it == files_.end()) return nullptr;
    Json used = std::move(*it);
    files_.erase(it);
    files_.push_back(std::move(used));
    return &files_.back()[1];
  }

  // Keeps `body` as `name`, the most recently used, in place of what it held before.
  void put(const std::string& name, Json body) {
    if (const auto it = find(name); it != files_.end()) files_.erase(it);
    files_.push_back(Json::array({name, std::move(body)}));
    while (files_.size() > cap_) files_.erase(files_.begin());
  }

  const Json& list() const { return files_; }

  // Storage full: what is kept stays in memory for this run.
  void write(const Json& record) { storage_.write(key_, record.dump()); }

 private:
  Json::iterator find(std::string_view name) {
    return std::find_if(files_.begin(), files_.end(),
                        [name](const Json& item) { return item[0].get_ref<const std::string&>() == name; });
  }

  Storage& storage_;
  std::string_view key_;
  std::size_t cap_;
  bool read_ = false;
  Json files_ = Json::array();
};

}  // namespace cambrel
