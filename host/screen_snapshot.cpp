/*
 * Keeps cleaned markup in a file behind a one-line header of key, digest and length, and puts such
 * markup into the entry document. Writing cleans first and computes the header from the result;
 * reading checks the header against the bytes, then cleans them again. Both sides need the same
 * key, and hexDigest serves for the key and the markup alike.
 */
#include "host/screen_snapshot.h"

#include "base/text.h"
#include "host/record_copy.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace cambrel::host {

namespace {

// Ends in the space that separates it from the key; reading skips it by its length, 17.
constexpr std::string_view kMagic = "cambrel-screen 1 ";
// Matched byte for byte, so a root with another attribute or a space inside is not found.
constexpr std::string_view kEmptyRoot = "<div id=\"root\"></div>";

// Gives 64 hex digits, never a space, which the header's separators rely on. The parts "ab" and
// "c" are hashed as 2:ab1:c.
std::string hexDigest(std::initializer_list<std::string_view> parts) {
  std::array<unsigned char, 32> digest{};
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, digest.size());
  for (std::string_view part : parts) {
    // Each part's length first, so that ("ab", "c") and ("a", "bc") differ.
    const std::string length = std::to_string(part.size()) + ":";
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(length.data()), length.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()), part.size());
  }
  crypto_generichash_final(&state, digest.data(), digest.size());
  std::string hex(digest.size() * 2, '\0');
  // The extra byte is for the NUL that sodium_bin2hex writes; it lands on the string's own
  // terminator.
  sodium_bin2hex(hex.data(), hex.size() + 1, digest.data(), digest.size());
  return hex;
}

}  // namespace

std::filesystem::path screenSnapshotPath(const std::filesystem::path& dataFolder) { return dataFolder / "screen.html"; }

std::string screenSnapshotKey(std::string_view recordText, std::string_view drawnBy) {
  return hexDigest({recordText, drawnBy});
}

bool writeScreenSnapshot(const std::filesystem::path& file, std::string_view key, std::string_view markup) {
  if (markup.size() > kMaxScreenSnapshotBytes) return false;
  // The result is measured again below, because escaping can lengthen text: a bare ampersand grows
  // from one byte to five.
  const std::optional<std::string> clean = cleanScreenMarkup(markup);
  // Nothing left to draw is no screen.
  if (!clean || clean->empty() || clean->size() > kMaxScreenSnapshotBytes) return false;
  std::string text(kMagic);
  text += key;
  text += ' ';
  text += hexDigest({*clean});
  text += ' ';
  text += std::to_string(clean->size());
  text += '\n';
  text += *clean;
  return writeRecordCopy(file, text);
}

std::optional<std::string> readScreenSnapshot(const std::filesystem::path& file, std::string_view key) {
  // The header is well under 200 bytes.
  const std::optional<std::string> text = readRecordCopy(file, kMaxScreenSnapshotBytes + 200);
  if (!text || !text->starts_with(kMagic)) return std::nullopt;
  const std::size_t end = text->find('\n');
  if (end == std::string::npos) return std::nullopt;
  const std::string_view header = std::string_view(*text).substr(kMagic.size(), end - kMagic.size());
  // With a single space both searches meet and the header is refused. Any further space falls
  // inside the digest, which then cannot match.
  const std::size_t first = header.find(' '), second = header.rfind(' ');
  if (first == std::string_view::npos || second == first) return std::nullopt;
  const std::string_view fileKey = header.substr(0, first);
  const std::string_view digest = header.substr(first + 1, second - first - 1);
  const std::string_view count = header.substr(second + 1);
  std::size_t bytes = 0;
  const auto parsed = std::from_chars(count.data(), count.data() + count.size(), bytes);
  // The number must fill the whole field: "12x" parses as 12 but stops early.
  if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size()) return std::nullopt;
  std::string markup = text->substr(end + 1);
  // The file may be 200 bytes over the markup limit, so the limit is checked on the markup itself.
  if (fileKey != key || markup.size() != bytes || bytes > kMaxScreenSnapshotBytes) return std::nullopt;
  if (digest != hexDigest({markup})) return std::nullopt;
  // A matching digest shows only that the bytes agree with their header.
  auto clean = cleanScreenMarkup(markup);
  if (!clean || clean->empty()) return std::nullopt;
  return clean;
}

std::string withScreenSnapshot(std::string document, std::string_view markup) {
  const std::size_t at = document.find(kEmptyRoot);
  if (at == std::string::npos) return document;
  std::string root = "<div id=\"root\" data-snapshot inert>";
  root += markup;
  root += "</div>";
  document.replace(at, kEmptyRoot.size(), root);
  return document;
}

}  // namespace cambrel::host
