/*
 * Turns raw key, clipboard, scale and pointer values into decisions that a window host can act on.
 * The functions hold no state; HeaderDrag alone remembers something between calls, the press it
 * was armed with. A paste goes through pastedText first and pasteScript second, because the script
 * builder relies on the text being valid UTF-8 already.
 */
#include "host/desktop_manners.h"

#include "base/text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace cambrel::host {

DesktopKey desktopKeyFor(std::uint32_t character, bool ctrl, bool shift, bool alt, bool super) {
  if (!ctrl || alt || super) return DesktopKey::None;
  switch (character) {
    case 'w':
    case 'q':
      return shift ? DesktopKey::None : DesktopKey::Close;
    case 'v':
      return shift ? DesktopKey::None : DesktopKey::Paste;
    default:
      return DesktopKey::None;
  }
}

namespace {

bool dropped(std::uint32_t p) {
  return p < 0x20 || (p >= 0x7f && p <= 0x9f) || p == 0x061c || (p >= 0x200b && p <= 0x200f) ||
         (p >= 0x202a && p <= 0x202e) || (p >= 0x2060 && p <= 0x2069) || p == 0xfeff;
}

}  // namespace

std::string pastedText(std::string_view clipboard) {
  std::string out;
  for (std::size_t at = 0; at < clipboard.size();) {
    const Utf8Decoded decoded = decodeUtf8At(clipboard, at);
    if (!decoded.point) break;
    const char32_t point = *decoded.point;
    const std::size_t length = decoded.length;
    const bool space = point == '\t' || point == '\n' || point == '\r';
    // Tab, line feed and carriage return lie below 0x20, so dropped() would discard them if the
    // space test did not come first.
    if (space || !dropped(point)) {
      const std::size_t adds = space ? 1 : length;
      // Tested before appending, so the result cannot pass the limit: 85 three-byte characters
      // make 255 bytes, and one more would make 258.
      if (out.size() + adds > kMaxPastedText) break;
      out += space ? std::string_view(" ") : clipboard.substr(at, length);
    }
    at += length;
  }
  return out;
}

std::string pasteScript(std::string_view text) {
  // JSON text is a JavaScript expression; the replacement of anything broken cannot happen here, as
  // pastedText hands over valid UTF-8 only.
  const std::string literal = nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return "window.dispatchEvent(new CustomEvent(\"cambrel:paste\", { detail: " + literal + " }))";
}

WindowSize windowSizeAt(const WindowDefinition& window, double textScale) {
  // Written as a negated range so that NaN, which fails both comparisons, also becomes 1.
  if (!(textScale > 0 && textScale <= 8)) textScale = 1;
  // Rounded up: a page a pixel short of its minimum would lay out for a narrower window.
  const auto scaled = [textScale](int length) { return static_cast<int>(std::ceil(length * textScale - 1e-9)); };
  // Taking 1e-9 off first absorbs floating-point noise: 420 * 1.1 comes out a hair above 462 and
  // would otherwise become 463.
  return {scaled(window.width), scaled(window.height), scaled(window.minWidth), scaled(window.minHeight)};
}

bool HeaderDrag::moved(int x, int y, int threshold) {
  if (!armed_) return false;
  const long dx = x - x_, dy = y - y_;
  // Squared distances avoid a root. With a threshold of 8 the limit is 64.
  if (dx * dx + dy * dy <= static_cast<long>(threshold) * threshold) return false;
  armed_ = false;
  return true;
}

}  // namespace cambrel::host
