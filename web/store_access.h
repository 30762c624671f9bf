// Lets the bindings of other view models reach the AppStore behind a page's Store object
// (web/bindings_state.cpp), so that they read the same state and call the same actions.
#pragma once

#include "state/app_store.h"

#include <emscripten/val.h>

namespace cambrel::web {

// `handle` is a Store made by the module; embind refuses anything else with a TypeError.
AppStore& appStoreOf(const emscripten::val& handle);

}  // namespace cambrel::web
