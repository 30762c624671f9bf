/*
 * Draws random bytes, turns them into the key's text, and checks candidates against it.
 */
#include "host/invoke_key.h"

#include <sodium.h>

namespace cambrel::host {

InvokeKey InvokeKey::generate() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char hex[2 * sizeof bytes + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return InvokeKey(hex);
}

bool InvokeKey::matches(std::string_view candidate) const {
  // An empty key matches nothing, and equal sizes keep the comparison within both texts.
  if (candidate.size() != text_.size() || text_.empty()) return false;
  return sodium_memcmp(candidate.data(), text_.data(), text_.size()) == 0;
}

}  // namespace cambrel::host
