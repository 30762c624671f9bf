// The store scenarios of tests/cases/state.json over the native test doubles; the WebAssembly
// store runs the same table in web/test/state.test.mjs.
#include "rates/json_writer.h"
#include "services/icu_locale.h"
#include "state/app_store.h"
#include "state/app_store_actions.h"
#include "state/main_screen.h"
#include "tests/support/cases.h"
#include "tests/support/service_doubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

// Every member of `want` is in `got` with a matching value; objects may hold more members.
bool containsSubset(const Json& got, const Json& want) {
  // Only objects are matched loosely. Arrays and plain values must be equal as a whole, so an
  // object inside an array may hold no extra members.
  if (!want.is_object()) return got == want;
  if (!got.is_object()) return false;
  for (const auto& [name, value] : want.items()) {
    auto it = got.find(name);
    if (it == got.end() || !containsSubset(*it, value)) return false;
  }
  return true;
}

// Absent text becomes JSON null, so a table can expect "nothing there" by writing null, distinct
// from an empty text.
Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

std::optional<std::string> item(const MemoryStorage& storage, std::string_view key) {
  auto it = storage.items().find(key);
  if (it == storage.items().end()) return std::nullopt;
  return it->second;
}

// Texts too large for the table: parts, each a text, [text, times] or { numbered, times }.
std::string buildText(const Json& parts) {
  std::string out;
  for (const Json& part : parts) {
    if (part.is_string()) {
      out += part.get<std::string>();
    } else if (part.is_array()) {
      // ["ab", 3] gives "ababab".
      const auto unit = part.at(0).get<std::string>();
      for (auto n = part.at(1).get<std::size_t>(); n > 0; --n) out += unit;
    } else {
      // Each # in the unit becomes the round's number, counted from 0: "#," three times gives
      // "0,1,2,".
      const auto unit = part.at("numbered").get<std::string>();
      const auto times = part.at("times").get<std::size_t>();
      for (std::size_t i = 0; i < times; ++i) {
        for (const char ch : unit) {
          if (ch == '#') out += std::to_string(i);
          else out += ch;
        }
      }
    }
  }
  return out;
}

// One scenario's world: the service doubles, the store over them, and what the store reported
// back. The doubles outlive each store, so after a restart the new store finds the storage, clock
// and requests as the old one left them. Steps go through run(), which acts first and then checks.
class Session {
 public:
  // The saved record has to be in storage before start(), since the store restores from there. If
  // a scenario gives several forms of it, the first of record, recordText and recordBuild counts;
  // with none, storage starts empty.
  Session(const Json& scenario, const Json& table) : doubles_(scenario.at("now").get<std::int64_t>()) {
    if (auto name = scenario.find("record"); name != scenario.end()) {
      doubles_.storage.write(kStateKey, table.at("records").at(name->get<std::string>()).dump());
    } else if (auto text = scenario.find("recordText"); text != scenario.end()) {
      doubles_.storage.write(kStateKey, text->get<std::string>());
    } else if (auto parts = scenario.find("recordBuild"); parts != scenario.end()) {
      doubles_.storage.write(kStateKey, buildText(*parts));
    }
    if (auto name = scenario.find("copy"); name != scenario.end()) {
      copy_ = table.at("records").at(name->get<std::string>()).dump();
    } else if (auto text = scenario.find("copyText"); text != scenario.end()) {
      copy_ = text->get<std::string>();
    }
    preferCopy_ = scenario.value("preferCopy", false);
    // With "restore": false the store is built but never asked to load what storage holds, on a
    // restart too.
    restore_ = scenario.value("restore", true);
    start();
  }

  void start() {
    // Empty on the first start. Later the old subscription is ended while its store still exists,
    // and that store is destroyed before the next one is built over the same doubles.
    if (unsubscribe_) unsubscribe_();
    store_.reset();
    store_ = std::make_unique<AppStore>(doubles_.with(locale_));
    if (restore_) store_->restoreState(copy_, preferCopy_);
    // Subscribed after the restore, so updates made by restoring are not counted.
    unsubscribe_ = store_->subscribe([this](const StatePtr&, const StatePtr&) { ++updates_; });
  }

  void run(const Json& step, const Json& table) {
    AppStore& store = *store_;
    // The JSON type keeps members in the order written, so a step's actions run in the table's
    // order. "want" is passed over here and checked at the end, wherever it stands in the step.
    for (const auto& [action, arg] : step.items()) {
      if (action == "want") continue;
      if (action == "keys") {
        // Only the last key's answer is kept for a "haptic" check.
        for (const auto& key : arg) haptic_ = store.handleKey(key.get<std::string>());
      } else if (action == "press") {
        for (const auto& key : arg) store.press(key.get<std::string>());
      } else if (const StoreAction* declared = storeActionNamed(action)) {
        // A declared action takes its step's text or flag (web/test/state.test.mjs runs it alike).
        declared->run(store, arg.is_string() ? arg.get<std::string_view>() : std::string_view(), arg.is_boolean() && arg.get<bool>());
      } else if (action == "setCurrencies") {
        store.setCurrencies(arg.get<std::vector<std::string>>());
      } else if (action == "setAdjustment") {
        store.setAdjustment(arg.at(0).get<std::string>(), adjustmentFromJson(arg.at(1)));
      } else if (action == "restoreHistory") {
        // Copied out first, so the argument does not refer into a history that the store may
        // replace during the call.
        const HistoryEntry entry = store.getState()->history->at(arg.get<std::size_t>());
        store.restoreHistory(entry);
      } else if (action == "advance") {
        doubles_.clock.advance(arg.get<std::int64_t>());
      } else if (action == "restart") {
        start();
      } else if (action == "copy") {
        store.copyValue(arg.get<std::string>(), [this](CopyOutcome outcome) {
          toast_ = std::move(outcome.toast);
          haptic_ = outcome.haptic;
        });
      } else if (action == "refuseClipboard") {
        doubles_.clipboard.setRefusing(arg.get<bool>());
      } else if (action == "refresh") {
        store.refreshRates(arg.get<bool>());
      } else if (action == "respond") {
        // The body is a named document of the table, a text built from parts, or a literal text,
        // looked for in that order.
        const std::string body = arg.contains("document")    ? table.at("documents").at(arg.at("document").get<std::string>()).dump()
                                 : arg.contains("bodyBuild") ? buildText(arg.at("bodyBuild"))
                                                             : arg.at("body").get<std::string>();
        // A failed ASSERT leaves only run(): the rest of this step and its "want" are skipped, and
        // the scenario goes on with its next step.
        ASSERT_TRUE(doubles_.http.respond(arg.at("status").get<int>(), body));
      } else if (action == "fail") {
        ASSERT_TRUE(doubles_.http.fail(arg.get<std::string>()));
      } else if (action == "storageFull") {
        doubles_.storage.setFull(arg.get<bool>());
      } else if (action == "storageCapacity") {
        doubles_.storage.setCapacity(arg.get<std::size_t>());
      } else {
        FAIL() << "unknown step " << action;
      }
    }
    // Checked once, after all the step's actions, so states between them are not seen.
    if (step.contains("want")) check(step.at("want"));
  }

 private:
  void check(const Json& want) {
    const AppState& state = *store_->getState();
    for (const auto& [name, value] : want.items()) {
      SCOPED_TRACE(name);
      if (name == "currencies") EXPECT_EQ(Json(*state.currencies), value);
      else if (name == "active") EXPECT_EQ(state.active, value.get<std::string>());
      else if (name == "expr") EXPECT_EQ(state.expr, value.get<std::string>());
      else if (name == "fresh") EXPECT_EQ(state.fresh, value.get<bool>());
      else if (name == "status") EXPECT_EQ(statusName(state.status), value.get<std::string>());
      else if (name == "lastChecked") EXPECT_EQ(state.lastChecked, value.get<std::int64_t>());
      else if (name == "keypadOpen") EXPECT_EQ(state.keypadOpen, value.get<bool>());
      else if (name == "keepHistory") EXPECT_EQ(state.keepHistory, value.get<bool>());
      else if (name == "haptics") EXPECT_EQ(state.haptics, value.get<bool>());
      else if (name == "unsaved") EXPECT_EQ(state.unsaved, value.get<bool>());
      else if (name == "notice") EXPECT_EQ(optionalText(MainScreenModeler(locale_).build(state, doubles_.clock.nowMs()).status.notice), value);
      else if (name == "rates") EXPECT_TRUE(containsSubset(toJson(*state.rates), value)) << toJson(*state.rates).dump();
      else if (name == "history") EXPECT_EQ(fieldsJson(*state.history), value);
      else if (name == "historyExprs" || name == "historyIds") {
        Json got = Json::array();
        // One column of the history, in the order the store holds it.
        for (const auto& entry : *state.history) got.push_back(name == "historyExprs" ? entry.expr : entry.id);
        EXPECT_EQ(got, value);
      } else if (name == "updates") {
        // Counts since the previous "want", not since the start.
        EXPECT_EQ(updates_, value.get<int>());
      } else if (name == "requests") {
        // The total over the whole scenario, restarts included.
        EXPECT_EQ(doubles_.http.requests().size(), value.get<std::size_t>());
      } else if (name == "toast") {
        EXPECT_EQ(optionalText(toast_), value);
      } else if (name == "haptic") {
        EXPECT_EQ(haptic_, value.get<bool>());
      } else if (name == "clipboard") {
        EXPECT_EQ(Json(doubles_.clipboard.written()), value);
      } else if (name == "consoleErrors") {
        EXPECT_EQ(Json(doubles_.console.errors()), value);
      } else if (name == "backup") {
        EXPECT_EQ(optionalText(item(doubles_.storage, kBackupKey)), value);
      } else if (name == "savedText") {
        EXPECT_EQ(optionalText(item(doubles_.storage, kStateKey)), value);
      } else if (name == "savedLength" || name == "backupLength") {
        const auto text = item(doubles_.storage, name == "savedLength" ? kStateKey : kBackupKey);
        // The length is in bytes, not characters: "é" counts 2. Null means that nothing is stored
        // under the key.
        EXPECT_EQ(text ? Json(text->size()) : Json(nullptr), value);
      } else if (name == "currencyCount") {
        EXPECT_EQ(state.currencies->size(), value.get<std::size_t>());
      } else if (name == "saved") {
        checkSaved(value);
      } else {
        // A misspelt name fails instead of passing unnoticed; the trace above tells which one it
        // was.
        ADD_FAILURE() << "unknown check";
      }
    }
    // Reset after every check, also one that does not ask for "updates".
    updates_ = 0;
  }

  // Looks only at the members the table names, so others in the saved record go unchecked. The
  // ASSERTs stop before a missing text or member would be read.
  void checkSaved(const Json& want) {
    const auto text = item(doubles_.storage, kStateKey);
    ASSERT_TRUE(text.has_value());
    const Json saved = Json::parse(*text);
    for (const auto& [name, value] : want.items()) {
      ASSERT_TRUE(saved.contains(name)) << name;
      if (name != "state") {
        EXPECT_EQ(saved.at(name), value) << name;
        continue;
      }
      for (const auto& [field, fieldValue] : value.items()) {
        ASSERT_TRUE(saved.at("state").contains(field)) << field;
        const Json& got = saved.at("state").at(field);
        // Rates may hold more than the table lists; every other field must match exactly.
        if (field == "rates") EXPECT_TRUE(containsSubset(got, fieldValue)) << got.dump();
        else EXPECT_EQ(got, fieldValue) << field;
      }
    }
  }

  // Declared before the store, as is the locale, because members are destroyed in reverse order:
  // the store goes before the services it was given.
  testing::ServiceDoubles doubles_;
  IcuLocaleService locale_{"en-US"};
  std::unique_ptr<AppStore> store_;
  AppStore::Unsubscribe unsubscribe_;
  bool restore_ = true;
  std::optional<std::string> copy_;
  bool preferCopy_ = false;
  int updates_ = 0;
  // Holds the latest copy's toast until another copy replaces it; a restart does not clear it.
  std::optional<std::string> toast_;
  bool haptic_ = false;
};

TEST(StoreScenarios, RunAsTheTableSays) {
  const Json table = testing::loadCases("state.json");
  for (const Json& scenario : table.at("scenarios")) {
    SCOPED_TRACE(scenario.at("name").get<std::string>());
    // A new session for each scenario, so no storage, clock or counter carries over to the next.
    Session session(scenario, table);
    int index = 0;
    for (const Json& step : scenario.at("steps")) {
      // Failures name the scenario, the step counted from 0 and its JSON.
      SCOPED_TRACE("step " + std::to_string(index++) + ": " + step.dump());
      session.run(step, table);
    }
  }
}

}  // namespace
}  // namespace cambrel
