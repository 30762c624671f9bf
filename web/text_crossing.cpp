#include "web/text_crossing.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

EM_JS(emscripten::EM_VAL, cambrel_text_value, (const char* start, std::size_t length), {
  return Emval.toHandle(cambrelReadText(start, length));
});

EM_JS(emscripten::EM_VAL, cambrel_splice_text,
      (emscripten::EM_VAL last, std::size_t head, const char* middle, std::size_t length, std::size_t tail), {
  const text = Emval.toValue(last);
  return Emval.toHandle(text.slice(0, head) + cambrelReadText(middle, length) + text.slice(text.length - tail));
});

EM_JS(emscripten::EM_VAL, cambrel_call_js, (const emscripten::EM_VAL* handles, std::size_t count), {
  const f = Emval.toValue(HEAPU32[handles >> 2]);
  const args = new Array(count);
  for (let i = 0; i < count; i++) args[i] = Emval.toValue(HEAPU32[(handles >> 2) + 1 + i]);
  return Emval.toHandle(f(...args));
});

EM_JS(void, cambrel_hand_over, (emscripten::EM_VAL value), { cambrelHandedOver = Emval.toValue(value); });

EM_JS(void, cambrel_hand_over_text, (const char* start, std::size_t length), {
  cambrelHandedOver = cambrelReadText(start, length);
});

namespace {

std::string& textRoom() {
  static std::string room;
  return room;
}

}  // namespace

// Where crossing.textIn writes texts of up to `size` bytes in all; what it holds is kept.
extern "C" EMSCRIPTEN_KEEPALIVE char* cambrel_text_room(std::size_t size) {
  textRoom().resize(size);
  return textRoom().data();
}

namespace cambrel::web {

emscripten::val jsText(std::string_view text) {
  return emscripten::val::take_ownership(cambrel_text_value(text.data(), text.size()));
}

std::string_view givenText(std::size_t length, std::size_t at) {
  return std::string_view(textRoom()).substr(std::min(at, textRoom().size()), length);
}

void handOver(const emscripten::val& value) { cambrel_hand_over(value.as_handle()); }
void handOverText(std::string_view text) { cambrel_hand_over_text(text.data(), text.size()); }

emscripten::val callJsHandles(const emscripten::EM_VAL* handles, std::size_t count) {
  return emscripten::val::take_ownership(cambrel_call_js(handles, count));
}

namespace {

// Shorter texts cost less to cross whole than to compare.
constexpr std::size_t kShortText = 512;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

std::uint64_t word(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// The bytes both texts start with, up to `limit` and only ASCII ones, whose count is then also the
// length of that start in UTF-16 units and never ends inside a character.
std::size_t sameAsciiHead(const char* a, const char* b, std::size_t limit) {
  std::size_t i = 0;
  while (i + 32 <= limit) {
    const std::uint64_t a0 = word(a + i), a1 = word(a + i + 8), a2 = word(a + i + 16), a3 = word(a + i + 24);
    const std::uint64_t differ = (a0 ^ word(b + i)) | (a1 ^ word(b + i + 8)) | (a2 ^ word(b + i + 16)) | (a3 ^ word(b + i + 24));
    if ((differ | ((a0 | a1 | a2 | a3) & kHighBits)) != 0) break;
    i += 32;
  }
  while (i + 8 <= limit) {
    const std::uint64_t w = word(a + i);
    if (w != word(b + i) || (w & kHighBits) != 0) break;
    i += 8;
  }
  while (i < limit && a[i] == b[i] && static_cast<unsigned char>(a[i]) < 0x80) ++i;
  return i;
}

// The same from the ends: `a` and `b` point one past their last bytes.
std::size_t sameAsciiTail(const char* a, const char* b, std::size_t limit) {
  std::size_t i = 0;
  while (i + 32 <= limit) {
    const char* x = a - i - 32;
    const char* y = b - i - 32;
    const std::uint64_t a0 = word(x), a1 = word(x + 8), a2 = word(x + 16), a3 = word(x + 24);
    const std::uint64_t differ = (a0 ^ word(y)) | (a1 ^ word(y + 8)) | (a2 ^ word(y + 16)) | (a3 ^ word(y + 24));
    if ((differ | ((a0 | a1 | a2 | a3) & kHighBits)) != 0) break;
    i += 32;
  }
  while (i + 8 <= limit) {
    const std::uint64_t w = word(a - i - 8);
    if (w != word(b - i - 8) || (w & kHighBits) != 0) break;
    i += 8;
  }
  while (i < limit && a[-1 - static_cast<std::ptrdiff_t>(i)] == b[-1 - static_cast<std::ptrdiff_t>(i)] &&
         static_cast<unsigned char>(a[-1 - static_cast<std::ptrdiff_t>(i)]) < 0x80) {
    ++i;
  }
  return i;
}

}  // namespace

emscripten::val TextCrossing::operator()(std::string_view text) {
  if (text.size() >= kShortText && !baseValue_.isUndefined()) {
    const std::size_t shorter = std::min(text.size(), base_.size());
    const std::size_t head = sameAsciiHead(text.data(), base_.data(), shorter);
    if (head == text.size() && head == base_.size()) return baseValue_;
    const std::size_t tail = sameAsciiTail(text.data() + text.size(), base_.data() + base_.size(), shorter - head);
    const std::size_t middle = text.size() - head - tail;
    // Slices of one flat string join without copying; slices of a joined one would copy it first.
    // The base is kept while the middles crossed since it came stay below a whole text: a base that
    // has drifted (as the record does after a change far from where typing changes it) would
    // otherwise have a long middle cross on every press.
    if (middle <= text.size() / 4 && crossedSinceBase_ + middle <= text.size()) {
      crossedSinceBase_ += middle;
      return emscripten::val::take_ownership(
          cambrel_splice_text(baseValue_.as_handle(), head, text.data() + head, middle, tail));
    }
  }
  baseValue_ = jsText(text);
  base_.assign(text);
  crossedSinceBase_ = 0;
  return baseValue_;
}

}  // namespace cambrel::web
