// Clipboard writes plain text for other programs to paste; it never reads the clipboard.
#pragma once

#include <functional>
#include <string>

namespace cambrel {

class Clipboard {
 public:
  using Done = std::function<void(bool ok)>;
  virtual ~Clipboard() = default;
  // `done` runs exactly once, later: false when the write was refused or the clipboard is unavailable.
  virtual void writeText(const std::string& text, Done done) = 0;
};

}  // namespace cambrel
