// parseBoundedJson parses JSON that comes from outside the program (command bodies, manifests, saved
// records, rates answers) with a limit on how deeply arrays and objects nest, so that a small text such
// as 300 000 "[" cannot exhaust the stack in whatever later copies, prints or walks the value. It only
// bounds and parses; what the value must contain is the caller's business. Header only, no dependency:
// the caller names its JSON type (nlohmann::json or ordered_json).
//
//   auto v = parseBoundedJson<nlohmann::json>(R"({"a":[1,[2]]})");   // depth 3: a value
//   auto w = parseBoundedJson<nlohmann::json>(std::string(100, '['));  // too deep: std::nullopt
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace cambrel {

// Far more than any document of this program nests (a manifest is 3 deep, a saved record 4).
inline constexpr std::size_t kMaxJsonDepth = 64;

// Whether no array or object in `text` opens more than `maxDepth` levels deep. Brackets inside strings
// do not count; the text need not be valid JSON (the parser judges that).
constexpr bool jsonDepthWithin(std::string_view text, std::size_t maxDepth = kMaxJsonDepth) noexcept {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

// The parsed value, or nothing when the text is too deep or not JSON. Never throws.
template <class Json>
std::optional<Json> parseBoundedJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth) {
  if (!jsonDepthWithin(text, maxDepth)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace cambrel
