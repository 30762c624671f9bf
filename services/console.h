// Console is the developer's console of the page; the program writes to it only when a saved record
// cannot be used. It is not a log and nothing in it reaches the user.
#pragma once

#include <string_view>

namespace cambrel {

class Console {
 public:
  virtual ~Console() = default;
  virtual void error(std::string_view message) = 0;
  virtual void warning(std::string_view message) = 0;
};

}  // namespace cambrel
