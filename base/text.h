// UTF-8 reading and writing, and JavaScript's white space, for every layer that must see text as
// the page does. It knows code points only; case, collation and counting what a reader calls a
// letter belong to ICU or Intl.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

// The number of bytes a sequence with this lead byte announces: 4 for 0xF0, 1 for ASCII and for
// bytes that cannot start a sequence.
constexpr std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The well-formed code point at `at`, or the length of the maximal ill-formed part there
// ("\xE2\x82" is 2 bytes, a lone "\x80" is 1): one replacement per such part, as the Encoding
// standard decodes. Overlong forms and UTF-16 surrogates are ill-formed.
struct Utf8Decoded {
  std::optional<char32_t> point;
  std::size_t length = 1;
};

constexpr Utf8Decoded decodeUtf8At(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    point = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    point = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {std::nullopt, 1};
  }
  std::size_t length = 1;
  for (; length <= need; ++length) {
    if (at + length >= text.size()) return {std::nullopt, length};
    const unsigned char c = byte(at + length);
    if (c < lo || c > hi) return {std::nullopt, length};
    lo = 0x80;
    hi = 0xBF;
    point = (point << 6) | (c & 0x3F);
  }
  return {point, length};
}

inline void appendUtf8(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// The bytes with every ill-formed part replaced by U+FFFD.
inline std::string toValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Decoded d = decodeUtf8At(bytes, at);
    if (d.point) {
      out.append(bytes.substr(at, d.length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    at += d.length;
  }
  return out;
}

// The length of the text in UTF-16 units, as the page's String#length counts it: two for a
// character beyond U+FFFF.
constexpr std::size_t utf16Length(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++count;
    if (byte >= 0xF0) ++count;
  }
  return count;
}

// What JavaScript's \s matches and String#trim removes: its white space and line terminators.
constexpr bool isJsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The byte length of the JavaScript white-space character at `at`, or 0.
constexpr std::size_t jsWhiteSpaceAt(std::string_view text, std::size_t at) {
  const Utf8Decoded d = decodeUtf8At(text, at);
  return d.point && isJsWhiteSpace(*d.point) ? d.length : 0;
}

// The text without JavaScript white space at either end, as String#trim leaves it.
constexpr std::string_view trimJsWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    const std::size_t w = jsWhiteSpaceAt(text, begin);
    if (w == 0) break;
    begin += w;
  }
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const std::size_t w = jsWhiteSpaceAt(text, start);
    if (w == 0 || start + w != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace cambrel
