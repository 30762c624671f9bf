// The main screen's model as the page gets it on every key press: only what changed since the model
// handed out last crosses into JavaScript, and a row's look or amount or the status line that did not
// change is the very object handed out before, so that the page tells what to redraw by identity.
// Typing changes the amounts; the rest of the model (names, labels, flags, the status line) would
// otherwise be written, read and parsed again each time.
// It computes nothing itself (MainScreenModeler does).
#pragma once

#include "state/main_screen.h"

#include <emscripten/val.h>

namespace cambrel::web {

class ScreenCrossing {
 public:
  // Where the next model is built; it holds an older model's texts, whose storage is used again.
  MainScreenModel& next() { return next_; }
  // The page's object for the model built into next(): a new one made from the last where only
  // members changed, else a whole one. Objects handed out are never changed afterwards, and the
  // page only reads them.
  emscripten::val cross();

 private:
  MainScreenModel shown_;
  MainScreenModel next_;
  emscripten::val shownValue_ = emscripten::val::undefined();
};

}  // namespace cambrel::web
