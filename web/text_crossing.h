// A crossing, in web/, is the code that carries a value between the core's memory and a JavaScript
// value, doing in fewer steps what embind's generic conversion would (this file: texts; also
// screen_crossing.h for the main screen's model and the two post-js files for calls and strings).
//
// A long text that crosses into JavaScript again and again with most of it unchanged, as the saved
// record does on every change (some 25 KB, of which a key press changes a few bytes): only the part
// that differs from an earlier text crosses whole, and the JavaScript string is that text's unchanged
// start and end joined around it, which the engine does without decoding the rest again. A text that
// has drifted too far from it crosses whole and is kept in its place. It does not know what the text
// means.
#pragma once

#include <emscripten/val.h>

#include <string>
#include <string_view>

namespace cambrel::web {

// A JavaScript string of `text` decoded as UTF-8, read where it lies: emscripten::val(std::string)
// copies the bytes into a new allocation and looks the type up by name first.
emscripten::val jsText(std::string_view text);

class TextCrossing {
 public:
  // A JavaScript string equal to `text` decoded as UTF-8.
  emscripten::val operator()(std::string_view text);

 private:
  std::string base_;
  emscripten::val baseValue_ = emscripten::val::undefined();
  std::size_t crossedSinceBase_ = 0;  // bytes of middles crossed against base_
};

}  // namespace cambrel::web
