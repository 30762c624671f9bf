// The text crossing on its own, for the tests: the full module only.
#include "web/text_crossing.h"

#include <emscripten/bind.h>

#include <string>

namespace {

emscripten::val crossText(cambrel::web::TextCrossing& crossing, const std::string& text) { return crossing(text); }

}  // namespace

EMSCRIPTEN_BINDINGS(cambrel_crossing) {
  emscripten::class_<cambrel::web::TextCrossing>("TextCrossing").constructor<>().function("cross", &crossText);
}
