// Storage is the key-value store the saved state lives in (localStorage in the page). It holds texts
// only and knows nothing of what they mean; reading and writing are synchronous.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

class Storage {
 public:
  virtual ~Storage() = default;
  // No value for a key that was never written.
  virtual std::optional<std::string> read(std::string_view key) = 0;
  // False when the text could not be kept (storage full or refused); the old text may remain.
  virtual bool write(std::string_view key, std::string_view text) = 0;
};

}  // namespace cambrel
