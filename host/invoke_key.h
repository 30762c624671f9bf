// InvokeKey is the per-launch secret that the injected bridge sends with every command: 16 bytes from
// the system's secure random source, as 32 hexadecimal digits. It checks keys; it never logs or shows one.
#pragma once

#include <string>
#include <string_view>

namespace cambrel::host {

class InvokeKey {
 public:
  static InvokeKey generate();
  static InvokeKey fromText(std::string text) { return InvokeKey(std::move(text)); }  // tests only

  // Constant time in the length of the expected key, so that timing tells nothing about it.
  bool matches(std::string_view candidate) const;
  // For the injected script only.
  const std::string& text() const { return text_; }

 private:
  explicit InvokeKey(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace cambrel::host
