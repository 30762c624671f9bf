// The application store for the page: one Store object owning its web services, with the state as
// the frozen snapshots of web/state_snapshots.h. web/store.mjs turns it into createStore()'s face.
#include "engine/expression.h"
#include "rates/formatting.h"
#include "rates/rates_document.h"
#include "state/app_store.h"
#include "state/app_store_actions.h"
#include "state/history.h"
#include "state/input_keys.h"
#include "state/main_screen.h"
#include "state/page_texts.h"
#include "web/js_values.h"
#include "web/screen_crossing.h"
#include "web/state_snapshots.h"
#include "web/store_access.h"
#include "web/text_crossing.h"
#include "web/web_services.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace cambrel::web {
namespace {

using emscripten::val;
using Json = nlohmann::ordered_json;

// Freezes the top level only, so nested objects need their own call. The val is a handle, and the
// object returned is the same one that was passed in.
val frozen(val object) {
  val::global("Object").call<void>("freeze", object);
  return object;
}

class Store {
 public:
  explicit Store(const std::string& localeTag)
      : locale_(localeTag),
        store_(Services{storage_, http_, clock_, clipboard_, console_, locale_}),
        modeler_(locale_) {}

  val getState() { return snapshots_.of(store_.getState()); }
  // What the exports below take as their store.
  std::uintptr_t address() { return reinterpret_cast<std::uintptr_t>(this); }
  AppStore& core() { return store_; }
  void setClipboardWriter(val writer) { clipboard_.setWriter(std::move(writer)); }

  int subscribe(val listener) {
    return added(store_.subscribe([this, listener](const StatePtr& next, const StatePtr& previous) {
      callJs(listener, snapshots_.of(next), snapshots_.of(previous));
    }));
  }

  // The listener gets each new state with the main screen's model built for it, at the time the
  // page last asked mainScreen for, so that it need not call back for it.
  int subscribeScreen(val listener) {
    return added(store_.subscribe([this, listener](const StatePtr& next, const StatePtr&) {
      const val state = snapshots_.of(next);
      callJs(listener, state, mainScreen(screenAtMs_));
    }));
  }

  void unsubscribe(int id) {
    for (auto it = subscriptions_.begin(); it != subscriptions_.end(); ++it) {
      if (it->first == id) {
        // The function is moved out and its entry erased before it is called. The list is then
        // already consistent if the call leads back here, and the iterator, which erase()
        // invalidates, is not used again. An unknown or already removed id does nothing.
        auto remove = std::move(it->second);
        subscriptions_.erase(it);
        remove();
        return;
      }
    }
  }

  // `copy` is the host's copy of the record or null.
  void restoreState(const val& copy, bool preferCopy) {
    // Anything but a string, such as null, reaches the store as no copy at all, which is different
    // from an empty text.
    store_.restoreState(copy.isString() ? std::optional(copy.as<std::string>()) : std::nullopt, preferCopy);
  }

  // The record as storage holds it now, or null.
  val savedRecord() { return storage_.readValue(kStateKey); }

  // `listener` gets the text of every record written, whether storage took it or not.
  void watchSaves(val listener) {
    store_.watchSaves([this, listener](std::string_view text) { callJs(listener, storage_.textValue(text)); });
  }
  // The message for a refused paste, or null.
  val pasteAmount(const std::string& text) { return textOrNull(store_.pasteAmount(text)); }
  bool setRatesAddress(const std::string& address) { return store_.setRatesAddress(address); }

  // An array of strings; anything else is refused.
  void setCurrencies(const val& list) {
    const auto json = jsonOf(list);
    if (!json || !json->is_array()) return;
    std::vector<std::string> codes;
    for (const Json& item : *json) {
      // One wrong item refuses the whole list: ["USD", 5] returns here before the store is
      // touched, so the old currencies stay.
      if (!item.is_string()) return;
      codes.push_back(item.get<std::string>());
    }
    store_.setCurrencies(std::move(codes));
  }

  // null or undefined removes the adjustment; an object of another shape is refused.
  void setAdjustment(const std::string& code, const val& adjustment) {
    if (adjustment.isNull() || adjustment.isUndefined()) {
      store_.setAdjustment(code, std::nullopt);
      return;
    }
    const auto json = jsonOf(adjustment);
    auto parsed = json ? adjustmentFromJson(*json) : std::nullopt;
    // An object that can't be parsed must not reach the store as an empty optional, because that
    // is the request to remove the adjustment.
    if (parsed) store_.setAdjustment(code, std::move(parsed));
  }

  // Takes an entry as getState().history holds it; only its currency and expression are used.
  void restoreHistory(const val& entry) {
    const auto json = jsonOf(entry);
    if (!json || !json->is_object()) return;
    auto active = json->find("active");
    auto expr = json->find("expr");
    // The order matters: both iterators are compared with end() before they are dereferenced for
    // the type checks.
    if (active == json->end() || expr == json->end() || !active->is_string() || !expr->is_string()) return;
    store_.restoreHistory(HistoryEntry{"", 0, active->get<std::string>(), expr->get<std::string>(), {}});
  }

  void refreshRates(bool force, val done) {
    // The callback holds its own handle to done, which keeps the JavaScript function alive until
    // the refresh reports back.
    store_.refreshRates(force, [done] { done(); });
  }

  void copyValue(const std::string& code, val done) {
    store_.copyValue(code, [done](CopyOutcome outcome) { done(jsValue(outcome)); });
  }

  val currentResult() {
    // The cambrel:: prefix is needed here and in the other methods that share a name with a core
    // function; without it the member's name hides the function.
    const auto value = cambrel::currentResult(*store_.getState());
    return value ? val(value->toFixed()) : val::null();
  }

  // Built on every key press, so only what changed since the last one crosses.
  val mainScreen(double nowMs) {
    screenAtMs_ = nowMs;
    modeler_.build(*store_.getState(), toMs(nowMs), screen_.next());
    return screen_.cross();
  }
  val mainScreenTexts() { return jsValue(cambrel::mainScreenTexts()); }

  // The keypad's keys in grid order, the decimal key labelled with the locale's separator.
  val keypadKeys() {
    val out = val::array();
    // The keys are frozen one by one and the array last, since push on a frozen array throws.
    for (const KeypadKey& k : cambrel::keypadKeys(localeSeparators(locale_))) out.call<void>("push", frozen(jsValue(k)));
    return frozen(out);
  }

  // The code an arrow key makes active (step -1 up, 1 down), or null at either end.
  val adjacentCurrency(int step) {
    // Holding the pointer keeps this state alive while its currency list is read by reference.
    const StatePtr state = store_.getState();
    return textOrNull(cambrel::adjacentCurrency(*state->currencies, state->active, step));
  }

  // The entries are the very objects of getState().history.
  val historyGroups(double nowMs) {
    // One state serves both the snapshot and the grouping, so the positions in the two lists
    // agree. The local pointer also keeps the history vector alive, into which the groups' entries
    // point.
    const StatePtr state = store_.getState();
    const val entries = snapshots_.of(state)["history"];
    val out = val::array();
    const std::vector<HistoryEntry>& list = *state->history;
    for (const HistoryGroup& group : groupByDay(list, toMs(nowMs), locale_)) {
      val members = val::array();
      for (const HistoryEntry* entry : group.entries) {
        // Subtracting the start of the vector turns the entry's address into its index: the third
        // entry gives 2, and entries[2] is its JavaScript object. This holds only while
        // groupByDay() points into this very vector and doesn't copy.
        members.call<void>("push", entries[static_cast<int>(entry - list.data())]);
      }
      val item = val::object();
      item.set("label", group.label);
      item.set("entries", members);
      out.call<void>("push", item);
    }
    return out;
  }

 private:
  int added(AppStore::Unsubscribe remove) {
    const int id = ++lastSubscription_;
    subscriptions_.emplace_back(id, std::move(remove));
    return id;
  }

  IntlLocaleService locale_;
  WebStorage storage_;
  FetchHttpClient http_;
  WebClock clock_;
  WebClipboard clipboard_;
  WebConsole console_;
  AppStore store_;
  MainScreenModeler modeler_;
  ScreenCrossing screen_;
  StateSnapshots snapshots_;
  int lastSubscription_ = 0;
  double screenAtMs_ = 0;
  std::vector<std::pair<int, AppStore::Unsubscribe>> subscriptions_;
};

bool hasOperatorJs(const std::string& text) { return hasOperator(text); }

Store& storeAt(void* address) { return *static_cast<Store*>(address); }

}  // namespace
}  // namespace cambrel::web

using cambrel::web::givenText;
using cambrel::web::handOver;
using cambrel::web::storeAt;

// What a key press calls, by the module's exports rather than embind's generic calls
// (web/text_crossing.h).
extern "C" {
EMSCRIPTEN_KEEPALIVE void cambrel_store_get_state(void* store) { handOver(storeAt(store).getState()); }
// The actions of state/app_store_actions.h, `action` the place of one in kStoreActions, `text` the
// length of the text given for one that takes a text.
EMSCRIPTEN_KEEPALIVE bool cambrel_store_act(void* store, std::size_t action, std::size_t text, bool flag) {
  if (action >= std::size(cambrel::kStoreActions)) return false;
  // A copy: a listener the action notifies may give the core another text.
  const std::string given(givenText(text));
  return cambrel::kStoreActions[action].run(storeAt(store).core(), given, flag);
}
// The code an arrow key makes active (step -1 up, 1 down), or null at either end.
EMSCRIPTEN_KEEPALIVE void cambrel_store_adjacent_currency(void* store, int step) {
  handOver(storeAt(store).adjacentCurrency(step));
}
// The keypad key a keyboard key value stands for, or null.
EMSCRIPTEN_KEEPALIVE void cambrel_keyboard_key(std::size_t keyValue) {
  const auto key = cambrel::keyboardKey(std::string(givenText(keyValue)));
  if (key) cambrel::web::handOverText(*key);
  else handOver(emscripten::val::null());
}
EMSCRIPTEN_KEEPALIVE void cambrel_store_main_screen(void* store, double nowMs) {
  handOver(storeAt(store).mainScreen(nowMs));
}
}

namespace cambrel::web {

// Gives the other bindings the core store behind a JavaScript Store object. Ownership stays with
// that object, so the reference is valid only until the page deletes it.
AppStore& appStoreOf(const val& handle) { return handle.as<Store*>(emscripten::allow_raw_pointers())->core(); }

EMSCRIPTEN_BINDINGS(cambrel_state) {
  emscripten::class_<Store>("Store")
      .constructor<std::string>()
      .function("address", &Store::address)
      .function("subscribe", &Store::subscribe)
      .function("subscribeScreen", &Store::subscribeScreen)
      .function("unsubscribe", &Store::unsubscribe)
      .function("restoreState", &Store::restoreState)
      .function("setClipboardWriter", &Store::setClipboardWriter)
      .function("watchSaves", &Store::watchSaves)
      .function("savedRecord", &Store::savedRecord)
      .function("pasteAmount", &Store::pasteAmount)
      .function("setCurrencies", &Store::setCurrencies)
      .function("refreshRates", &Store::refreshRates)
      .function("setAdjustment", &Store::setAdjustment)
      .function("restoreHistory", &Store::restoreHistory)
      .function("setRatesAddress", &Store::setRatesAddress)
      .function("copyValue", &Store::copyValue)
      .function("currentResult", &Store::currentResult)
      .function("mainScreenTexts", &Store::mainScreenTexts)
      .function("historyGroups", &Store::historyGroups)
      .function("keypadKeys", &Store::keypadKeys);
  emscripten::constant("refreshIntervalMs", static_cast<double>(kRefreshIntervalMs));
  emscripten::function("hasOperator", &hasOperatorJs);
}

}  // namespace cambrel::web
