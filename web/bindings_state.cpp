// The application store for the page: one Store object owning its web services, with the state as
// frozen plain objects whose unchanged fields stay the same JavaScript objects from one snapshot to
// the next, as they are the same C++ objects. web/store.mjs turns it into createStore()'s face.
#include "engine/expression.h"
#include "rates/formatting.h"
#include "rates/rates_document.h"
#include "rates/rates_endpoint.h"
#include "state/app_store.h"
#include "state/history.h"
#include "state/input_keys.h"
#include "state/main_screen.h"
#include "web/js_values.h"
#include "web/screen_crossing.h"
#include "web/store_access.h"
#include "web/web_services.h"

#include <emscripten/bind.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

// A record's object: the last one's members with those of the JSON text over them (or those alone
// when there is no last one), each [n] in it being the nth shared object; frozen.
EM_JS(emscripten::EM_VAL, cambrel_make_snapshot_maker, (), {
  return Emval.toHandle(function (last, text, ...shared) {
    const changed = JSON.parse(text);
    for (const name in changed) {
      if (Array.isArray(changed[name])) changed[name] = shared[changed[name][0]];
    }
    return Object.freeze(last === undefined ? changed : Object.assign({}, last, changed));
  });
});

namespace cambrel::web {
namespace {

using emscripten::val;
using Json = nlohmann::ordered_json;

val frozen(val object) {
  val::global("Object").call<void>("freeze", object);
  return object;
}

// Freezes `value` and every object and array it holds.
val deepFrozen(val value) {
  if (value.isNull() || value.typeOf().as<std::string>() != "object") return value;
  const val members = val::global("Object").call<val>("values", value);
  const int count = members["length"].as<int>();
  for (int i = 0; i < count; ++i) deepFrozen(members[i]);
  return frozen(value);
}

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// The JavaScript object made for a shared C++ field, remade only when the field is another object.
template <class T>
struct Converted {
  std::shared_ptr<const T> key;
  val value = val::undefined();

  template <class Make>
  const val& get(const std::shared_ptr<const T>& field, Make make) {
    if (!key || key != field) {
      value = make(*field);
      key = field;
    }
    return value;
  }
};

class Store {
 public:
  explicit Store(const std::string& localeTag)
      : locale_(localeTag),
        store_(Services{storage_, http_, clock_, clipboard_, console_, locale_}),
        modeler_(locale_) {}

  val getState() { return snapshot(store_.getState()); }
  AppStore& core() { return store_; }

  int subscribe(val listener) {
    const int id = ++lastSubscription_;
    subscriptions_.emplace_back(id, store_.subscribe([this, listener](const StatePtr& next, const StatePtr& previous) {
      listener(snapshot(next), snapshot(previous));
    }));
    return id;
  }

  void unsubscribe(int id) {
    for (auto it = subscriptions_.begin(); it != subscriptions_.end(); ++it) {
      if (it->first == id) {
        auto remove = std::move(it->second);
        subscriptions_.erase(it);
        remove();
        return;
      }
    }
  }

  // `copy` is the host's copy of the record or null.
  void restoreState(const val& copy, bool preferCopy) {
    store_.restoreState(copy.isString() ? std::optional(copy.as<std::string>()) : std::nullopt, preferCopy);
  }

  // `listener` gets the text of every record written, whether storage took it or not.
  void watchSaves(val listener) {
    store_.watchSaves([this, listener](std::string_view text) { listener(storage_.textValue(text)); });
  }
  void press(const std::string& key) { store_.press(key); }
  bool handleKey(const std::string& key) { return store_.handleKey(key); }
  void setActive(const std::string& code) { store_.setActive(code); }
  void selectRow(const std::string& code) { store_.selectRow(code); }
  void addCurrency(const std::string& code) { store_.addCurrency(code); }
  void removeCurrency(const std::string& code) { store_.removeCurrency(code); }
  void setKeypadOpen(bool open) { store_.setKeypadOpen(open); }
  void recordHistory() { store_.recordHistory(); }
  void removeHistory(const std::string& id) { store_.removeHistory(id); }
  void clearHistory() { store_.clearHistory(); }
  void setKeepHistory(bool on) { store_.setKeepHistory(on); }
  void setHaptics(bool on) { store_.setHaptics(on); }
  void reportHostCopy(bool ok) { store_.reportSave(SaveTarget::HostCopy, ok); }

  // An array of strings; anything else is refused.
  void setCurrencies(const val& list) {
    const auto json = jsonOf(list);
    if (!json || !json->is_array()) return;
    std::vector<std::string> codes;
    for (const Json& item : *json) {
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
    if (parsed) store_.setAdjustment(code, std::move(parsed));
  }

  // Takes an entry as getState().history holds it; only its currency and expression are used.
  void restoreHistory(const val& entry) {
    const auto json = jsonOf(entry);
    if (!json || !json->is_object()) return;
    auto active = json->find("active");
    auto expr = json->find("expr");
    if (active == json->end() || expr == json->end() || !active->is_string() || !expr->is_string()) return;
    store_.restoreHistory(HistoryEntry{"", 0, active->get<std::string>(), expr->get<std::string>(), {}});
  }

  void refreshRates(bool force, val done) {
    store_.refreshRates(force, [done] { done(); });
  }

  void copyValue(const std::string& code, val done) {
    store_.copyValue(code, [done](CopyOutcome outcome) { done(jsValue(outcome)); });
  }

  val currentResult() {
    const auto value = cambrel::currentResult(*store_.getState());
    return value ? val(value->toFixed()) : val::null();
  }

  // Built on every key press, so only what changed since the last one crosses.
  val mainScreen(double nowMs) { return screen_.next(modeler_.build(*store_.getState(), toMs(nowMs))); }
  val mainScreenTexts() { return jsValue(cambrel::mainScreenTexts()); }

  // The keypad's keys in grid order, the decimal key labelled with the locale's separator.
  val keypadKeys() {
    val out = val::array();
    for (const KeypadKey& k : cambrel::keypadKeys(localeSeparators(locale_))) out.call<void>("push", frozen(jsValue(k)));
    return frozen(out);
  }

  // The code an arrow key makes active (step -1 up, 1 down), or null at either end.
  val adjacentCurrency(int step) {
    const StatePtr state = store_.getState();
    return textOrNull(cambrel::adjacentCurrency(*state->currencies, state->active, step));
  }

  // The entries are the very objects of getState().history.
  val historyGroups(double nowMs) {
    const StatePtr state = store_.getState();
    const val entries = snapshot(state)["history"];
    val out = val::array();
    const std::vector<HistoryEntry>& list = *state->history;
    for (const HistoryGroup& group : groupByDay(list, toMs(nowMs), locale_)) {
      val members = val::array();
      for (const HistoryEntry* entry : group.entries) {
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
  struct Snapshot {
    StatePtr state;
    val value = val::undefined();
  };

  // A shared field as the same frozen object while the field is the same C++ object.
  template <class T>
  val snapshotMember(const std::shared_ptr<const T>& field) {
    return std::get<Converted<T>>(shared_).get(field, [](const T& value) { return deepFrozen(jsValue(value)); });
  }

  // One crossing per record: the members that differ from the last snapshot made (all of them for
  // the first), the small ones as JSON and each shared one written as [its place] among the shared
  // objects that go beside the text.
  val snapshot(const StatePtr& state) {
    for (const Snapshot& kept : snapshots_) {
      if (kept.state == state) return kept.value;
    }
    static const val make = val::take_ownership(cambrel_make_snapshot_maker());
    const Snapshot& last = snapshots_[(nextSnapshot_ + snapshots_.size() - 1) % snapshots_.size()];
    std::array<const void*, 32> before{};
    std::size_t members = 0;
    if (last.state) presentFields(*last.state, [&](const char*, const auto& member) { before.at(members++) = &member; });
    static_assert(std::tuple_size_v<decltype(shared_)> == 4);
    std::array<val, 4> shared{val::undefined(), val::undefined(), val::undefined(), val::undefined()};
    std::size_t count = 0;
    std::size_t at = 0;
    JsonText text;
    appendObject(text, [&](const auto& f) {
      presentFields(*state, [&](const char* name, const auto& member) {
        using M = std::decay_t<decltype(member)>;
        const M* old = last.state ? static_cast<const M*>(before[at]) : nullptr;
        ++at;
        if (old != nullptr && *old == member) return;
        if constexpr (IsSharedPtr<M>::value) {
          shared.at(count) = snapshotMember(member);
          f(name, std::vector<int>{static_cast<int>(count++)});
        } else {
          // An array here would be taken for a shared member's place.
          static_assert(!IsVector<M>::value && !HasFields<M> && !HasKeyedFields<M>);
          f(name, member);
        }
      });
    });
    val out = make(last.value, std::move(text).take(), shared[0], shared[1], shared[2], shared[3]);
    // The current and the previous record are what listeners and getState ask for.
    snapshots_[nextSnapshot_] = Snapshot{state, out};
    nextSnapshot_ = (nextSnapshot_ + 1) % snapshots_.size();
    return out;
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
  std::tuple<Converted<std::vector<std::string>>, Converted<RatesDocument>, Converted<AdjustmentMap>,
             Converted<std::vector<HistoryEntry>>>
      shared_;
  std::array<Snapshot, 3> snapshots_;
  std::size_t nextSnapshot_ = 0;
  int lastSubscription_ = 0;
  std::vector<std::pair<int, AppStore::Unsubscribe>> subscriptions_;
};

bool hasOperatorJs(const std::string& text) { return hasOperator(text); }

// The desktop host's relay address, which the page hands over before it creates the store.
bool setRatesAddressJs(const std::string& address) { return setRatesAddress(address); }

val keyboardKeyJs(const std::string& keyValue) {
  const auto key = keyboardKey(keyValue);
  return key ? val(std::string(*key)) : val::null();
}

}  // namespace

AppStore& appStoreOf(const val& handle) { return handle.as<Store*>(emscripten::allow_raw_pointers())->core(); }

EMSCRIPTEN_BINDINGS(cambrel_state) {
  emscripten::class_<Store>("Store")
      .constructor<std::string>()
      .function("getState", &Store::getState)
      .function("subscribe", &Store::subscribe)
      .function("unsubscribe", &Store::unsubscribe)
      .function("restoreState", &Store::restoreState)
      .function("watchSaves", &Store::watchSaves)
      .function("press", &Store::press)
      .function("handleKey", &Store::handleKey)
      .function("setActive", &Store::setActive)
      .function("selectRow", &Store::selectRow)
      .function("addCurrency", &Store::addCurrency)
      .function("removeCurrency", &Store::removeCurrency)
      .function("setCurrencies", &Store::setCurrencies)
      .function("refreshRates", &Store::refreshRates)
      .function("setKeypadOpen", &Store::setKeypadOpen)
      .function("setAdjustment", &Store::setAdjustment)
      .function("recordHistory", &Store::recordHistory)
      .function("restoreHistory", &Store::restoreHistory)
      .function("removeHistory", &Store::removeHistory)
      .function("clearHistory", &Store::clearHistory)
      .function("setKeepHistory", &Store::setKeepHistory)
      .function("setHaptics", &Store::setHaptics)
      .function("reportHostCopy", &Store::reportHostCopy)
      .function("copyValue", &Store::copyValue)
      .function("currentResult", &Store::currentResult)
      .function("mainScreen", &Store::mainScreen)
      .function("mainScreenTexts", &Store::mainScreenTexts)
      .function("historyGroups", &Store::historyGroups)
      .function("keypadKeys", &Store::keypadKeys)
      .function("adjacentCurrency", &Store::adjacentCurrency);
  emscripten::constant("refreshIntervalMs", static_cast<double>(kRefreshIntervalMs));
  emscripten::function("hasOperator", &hasOperatorJs);
  emscripten::function("setRatesAddress", &setRatesAddressJs);
  emscripten::function("keyboardKey", &keyboardKeyJs);
}

}  // namespace cambrel::web
