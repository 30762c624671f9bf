// A crossing, in web/, is the code that carries a value between the core's memory and a JavaScript
// value. They are the project's own: texts cross as UTF-8 bytes in the module's memory, read and
// written by web/crossing.js; C++ calls JavaScript through one import (callJs) and the page calls
// the hot functions through the module's exports, which hand their result back (handOver) instead
// of going through embind's generic calls. Embind's public API (class_, function, val) serves what
// is not hot. Also screen_crossing.h for the main screen's model.
//
// A long text that crosses into JavaScript again and again with most of it unchanged, as the saved
// record does on every change (some 25 KB, of which a key press changes a few bytes): only the part
// that differs from an earlier text crosses whole, and the JavaScript string is that text's unchanged
// start and end joined around it, which the engine does without decoding the rest again. A text that
// has drifted too far from it crosses whole and is kept in its place. It does not know what the text
// means.
#pragma once

#include <emscripten/val.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace cambrel::web {

// A JavaScript string of `text` decoded as UTF-8, read where it lies.
emscripten::val jsText(std::string_view text);

// The text JavaScript wrote with crossing.textIn, `length` bytes `at` bytes in; valid until the next
// textIn.
std::string_view givenText(std::size_t length, std::size_t at = 0);

// What an exported function called from JavaScript returns: crossing.taken() gives it there.
void handOver(const emscripten::val& value);
void handOverText(std::string_view text);

emscripten::val callJsHandles(const emscripten::EM_VAL* handles, std::size_t count);

// f(args...) for a JavaScript function `f` and values `args`.
template <class... Args>
emscripten::val callJs(const emscripten::val& f, const Args&... args) {
  const emscripten::EM_VAL handles[] = {f.as_handle(), args.as_handle()...};
  return callJsHandles(handles, sizeof...(Args));
}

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
