// The store's actions that take a text, a flag or nothing, each declared once, here. The WebAssembly
// module's one export for them runs an entry by its place (web/bindings_state.cpp);
// tools/view_types.cpp writes their JavaScript wrappers (web/store-actions.mjs) and their types
// (web/store-actions.d.ts) from the same list; both scenario interpreters run them by name. Adding
// such an action means its AppStore method and one line in kStoreActions.
#pragma once

#include "state/app_store.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace cambrel {

enum class ActionParameter { None, Text, Flag };

struct StoreAction {
  const char* name;
  const char* parameter;  // its name in the page's types, or "" for none
  ActionParameter kind;
  bool answers;           // returns a bool rather than nothing
  const char* doc;        // the comment of the page's type, or ""
  // Runs the action with the one argument its kind takes; its answer, or false.
  bool (*run)(AppStore& store, std::string_view text, bool flag);
};

namespace detail {

template <auto Method>
struct ActionShape;

template <class R, R (AppStore::*Method)()>
struct ActionShape<Method> {
  static constexpr ActionParameter kind = ActionParameter::None;
  static constexpr bool answers = std::is_same_v<R, bool>;
  static bool run(AppStore& store, std::string_view, bool) {
    if constexpr (answers) return (store.*Method)();
    (store.*Method)();
    return false;
  }
};

template <class R, class P, R (AppStore::*Method)(P)>
struct ActionShape<Method> {
  static_assert(std::is_same_v<P, std::string_view> || std::is_same_v<P, bool>,
                "an action takes a text or a flag; others are bound by hand");
  static constexpr ActionParameter kind = std::is_same_v<P, bool> ? ActionParameter::Flag : ActionParameter::Text;
  static constexpr bool answers = std::is_same_v<R, bool>;
  static bool run(AppStore& store, std::string_view text, bool flag) {
    if constexpr (answers) {
      if constexpr (kind == ActionParameter::Flag) return (store.*Method)(flag);
      else return (store.*Method)(text);
    }
    if constexpr (kind == ActionParameter::Flag) (store.*Method)(flag);
    else (store.*Method)(text);
    return false;
  }
};

}  // namespace detail

template <auto Method>
constexpr StoreAction action(const char* name, const char* parameter = "", const char* doc = "") {
  using Shape = detail::ActionShape<Method>;
  return StoreAction{name, parameter, Shape::kind, Shape::answers, doc, &Shape::run};
}

inline constexpr StoreAction kStoreActions[] = {
    action<&AppStore::press>("press", "key"),
    action<&AppStore::handleKey>("handleKey", "key", "True when a tap on the keypad gives its light vibration (haptics are on)."),
    action<&AppStore::setActive>("setActive", "code"),
    action<&AppStore::selectRow>("selectRow", "code", "A tap on a row: the currency made active and the keypad opened, in one update."),
    action<&AppStore::addCurrency>("addCurrency", "code"),
    action<&AppStore::removeCurrency>("removeCurrency", "code"),
    action<&AppStore::setKeypadOpen>("setKeypadOpen", "open"),
    action<&AppStore::recordHistory>("recordHistory"),
    action<&AppStore::removeHistory>("removeHistory", "id"),
    action<&AppStore::clearHistory>("clearHistory"),
    action<&AppStore::setKeepHistory>("setKeepHistory", "on"),
    action<&AppStore::setHaptics>("setHaptics", "on"),
    action<&AppStore::reportHostCopy>("reportHostCopy", "ok", "Whether the host could write its copy of the record; the notice shows while it could not."),
};

inline const StoreAction* storeActionNamed(std::string_view name) {
  const auto* found = std::find_if(std::begin(kStoreActions), std::end(kStoreActions),
                                   [name](const StoreAction& a) { return name == a.name; });
  return found == std::end(kStoreActions) ? nullptr : found;
}

}  // namespace cambrel
