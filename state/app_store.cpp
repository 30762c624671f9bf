#include "state/app_store.h"

#include "engine/expression.h"
#include "engine/keypad.h"
#include "rates/built_in_rates.h"
#include "rates/catalogue.h"
#include "rates/conversion.h"
#include "rates/fetch_rates.h"
#include "rates/formatting.h"
#include "rates/pasted_amount.h"
#include "rates/rates_endpoint.h"
#include "rates/timestamp.h"
#include "state/history.h"
#include "state/page_texts.h"

#include <algorithm>
#include <utility>

namespace cambrel {
namespace {

bool listed(const std::vector<std::string>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

// A stamp this far ahead of the clock is no time a table was made, or the clock is wrong: either
// way it says nothing about what is newer. The slack leaves room for a clock a little behind.
constexpr std::int64_t kClockSlackMs = 5 * 60000;

}  // namespace

AppStore::AppStore(Services services)
    : services_(services),
      subscribers_(std::make_shared<Subscribers>()),
      ratesEndpoint_(ratesEndpoint()),
      self_(std::make_shared<AppStore*>(this)) {
  AppState state;
  state.rates = builtInRates();
  auto list = defaultCurrencies(*state.rates->rates, services_.locale);
  // defaultCurrencies always gives four codes; the guard keeps the invariant should that change.
  if (list.empty()) list.push_back("USD");
  state.active = list.front();
  state.currencies = std::make_shared<const std::vector<std::string>>(std::move(list));
  state.adjustments = std::make_shared<const AdjustmentMap>();
  state.history = std::make_shared<const std::vector<HistoryEntry>>();
  state_ = std::make_shared<const AppState>(std::move(state));
}

AppStore::~AppStore() = default;

// The returned function holds only weak references, so keeping it prolongs neither the store nor
// the listener. Once the subscriber is gone, lock gives null and a repeated call does nothing.
AppStore::Unsubscribe AppStore::subscribe(Listener listener) {
  auto subscriber = std::make_shared<Subscriber>(Subscriber{std::move(listener)});
  subscribers_->list.push_back(subscriber);
  std::weak_ptr<Subscribers> registry = subscribers_;
  std::weak_ptr<Subscriber> weak = subscriber;
  return [registry, weak] {
    auto entry = weak.lock();
    if (!entry) return;
    // Erasing from the list is not enough: a commit in progress walks its own copy of the list and
    // skips an entry only by this flag.
    entry->removed = true;
    if (auto all = registry.lock()) std::erase(all->list, entry);
  };
}

// The new state is in place before the first listener runs, so getState inside a listener agrees
// with `next`. A listener may call an action; that nested commit then notifies everyone before the
// outer loop goes on.
void AppStore::commit(AppState next, bool save) {
  StatePtr previous = std::move(state_);
  state_ = std::make_shared<const AppState>(std::move(next));
  // A copy, so that listeners may subscribe or unsubscribe while they are called.
  const auto subscribers = subscribers_->list;
  // Its own reference, because a nested commit replaces state_ while the remaining listeners must
  // still get this update's record.
  const StatePtr current = state_;
  for (const auto& subscriber : subscribers) {
    if (!subscriber->removed) subscriber->listener(current, previous);
  }
  // The save writes state_, not `current`, so after a nested action the outer save writes the
  // newest record and not an outdated one.
  if (save) this->save();
}

void AppStore::save() {
  // The unusable record is replaced only once its copy is kept: when the copy cannot be written (a
  // record too large for what the storage has left), the record stays and every save tries again.
  const std::string text = writer_.write(*state_);
  // The watcher gets the same string storage is offered below, even when this save stops at the
  // backup.
  if (saveWatcher_) saveWatcher_(text);
  if (pendingBackup_) {
    if (!services_.storage.write(kBackupKey, *pendingBackup_)) return reportSave(SaveTarget::Storage, false);
    pendingBackup_.reset();
  }
  // A failed write keeps the change in memory; the next update tries again with the whole record.
  reportSave(SaveTarget::Storage, services_.storage.write(kStateKey, text));
}

void AppStore::reportSave(SaveTarget target, bool ok) {
  switch (target) {
    case SaveTarget::Storage: storageFailed_ = !ok; break;
    case SaveTarget::HostCopy: hostCopyFailed_ = !ok; break;
  }
  // One place recovering is not enough: if storage works again while the host copy still fails,
  // the flag stays true.
  const bool unsaved = storageFailed_ || hostCopyFailed_;
  // Only a change makes an update. A run of failing writes gives one extra notification at the
  // first failure and one more when a write succeeds again.
  if (unsaved == state_->unsaved) return;
  AppState next = *state_;
  next.unsaved = unsaved;
  // The flag is not part of the saved record, so saving here would only write the same content
  // again.
  commit(std::move(next), /*save=*/false);
}

void AppStore::restoreState(const std::optional<std::string>& copy, bool preferCopy) {
  const auto text = services_.storage.read(kStateKey);
  RestoredRecord record = readRecord(text, *state_);
  if (record.keepBackup) pendingBackup_ = text;
  const bool storageLacks = !text || record.outcome == RestoreOutcome::Unreadable;
  if (copy && copy != text && (storageLacks || preferCopy)) {
    RestoredRecord fromCopy = readRecord(copy, *state_);
    // A newer copy that parses but holds fields of the wrong form would start from defaults and
    // overwrite a healthy record at the next key: it wins only when it restores at least as much.
    if (fromCopy.outcome == RestoreOutcome::Restored && (storageLacks || fromCopy.restored >= record.restored)) {
      record = std::move(fromCopy);
    }
  }
  switch (record.outcome) {
    case RestoreOutcome::Unreadable: return;
    case RestoreOutcome::OtherVersion: services_.console.error(kMigrationError); break;
    case RestoreOutcome::NoState:
    case RestoreOutcome::Restored: break;
  }
  record.state.status = RefreshStatus::Idle;
  commit(std::move(record.state), /*save=*/false);
}

bool AppStore::isNewerOrSame(const RatesDocument& fetched, const RatesDocument& held, std::int64_t now) const {
  const auto fetchedAt = parseTimestamp(fetched.updatedAt);
  if (!fetchedAt) return false;
  // A held table dated 2099, or one from a clock set back a year, would otherwise refuse every
  // correct table after it; one whose time cannot be read likewise.
  const auto heldAt = parseTimestamp(held.updatedAt);
  if (!heldAt || *heldAt > now + kClockSlackMs) return true;
  return *fetchedAt >= *heldAt;
}

void AppStore::press(std::string_view key) {
  AppState next = *state_;
  if (key == "=") {
    const auto value = evaluateLoose(next.expr);
    // Without a value, or on empty text, "=" leaves the expression and fresh alone, yet the commit
    // below still notifies and saves.
    if (!next.expr.empty() && value) {
      next.expr = toStoredAmount(*value, next.active, services_.locale);
      next.fresh = true;
    }
  } else {
    // After a result, a key that starts a number replaces it while an operator continues it: "5",
    // "=", "+", "3" gives "5+3".
    const bool restart = next.fresh && startsNumber(key);
    next.expr = applyKey(restart ? std::string_view() : std::string_view(next.expr), key);
    next.fresh = false;
  }
  commit(std::move(next));
}

void AppStore::setActive(std::string_view code) {
  if (auto next = withActive(*state_, code)) commit(std::move(*next));
}

void AppStore::selectRow(std::string_view code) {
  // Unlike setActive this always commits, since the keypad must open even when the row is already
  // active.
  AppState next = withActive(*state_, code).value_or(*state_);
  next.keypadOpen = true;
  commit(std::move(next));
}

std::optional<AppState> AppStore::withActive(const AppState& state, std::string_view code) {
  if (code == state.active || !listed(*state.currencies, code)) return std::nullopt;
  AppState next = state;
  const auto value = currentResult(state);
  std::optional<Decimal> converted;
  if (value) {
    const RatesTable rates = effectiveRatesOf(state, effectiveRates_);
    converted = convert(*value, state.active, code, *rates);
  }
  next.active = std::string(code);
  next.expr = converted && !converted->isZero() ? toStoredAmount(*converted, code, services_.locale) : "";
  next.fresh = true;
  return next;
}

void AppStore::addCurrency(std::string_view code) {
  if (!isCurrencyCode(code) || listed(*state_->currencies, code)) return;
  AppState next = *state_;
  // Edits a copy, because earlier records held by listeners share the current list.
  auto list = std::make_shared<std::vector<std::string>>(*next.currencies);
  list->emplace_back(code);
  next.currencies = std::move(list);
  commit(std::move(next));
}

void AppStore::removeCurrency(std::string_view code) {
  // Refusing to drop the last code keeps the list from ever becoming empty.
  if (state_->currencies->size() <= 1) return;
  auto list = std::make_shared<std::vector<std::string>>();
  for (const std::string& listedCode : *state_->currencies) {
    if (listedCode != code) list->push_back(listedCode);
  }
  // The amount is converted while the removed currency is still listed.
  if (code == state_->active) setActive(list->front());
  // Read only now: setActive may have replaced state_, and a copy taken earlier would bring the
  // old active code back.
  AppState next = *state_;
  next.currencies = std::move(list);
  commit(std::move(next));
}

void AppStore::setCurrencies(std::vector<std::string> list) {
  if (list.empty() || !listed(list, state_->active)) return;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Each code is looked for only among those before it: in USD, EUR, USD the third is found at
    // index 0 and the whole list is refused.
    if (!isCurrencyCode(list[i]) || std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) !=
                                        list.begin() + static_cast<std::ptrdiff_t>(i)) {
      return;
    }
  }
  AppState next = *state_;
  next.currencies = std::make_shared<const std::vector<std::string>>(std::move(list));
  commit(std::move(next));
}

void AppStore::expireStaleCheck() {
  if (state_->status != RefreshStatus::Loading) return;
  const std::int64_t now = services_.clock.nowMs();
  if (now - checkStartedAt_ < kRatesRequestLimitMs) return;
  ++checkGeneration_;  // its answer, should it still come, is dropped
  AppState next = *state_;
  next.status = RefreshStatus::Error;
  // Counts as the end of a check, so an unforced refreshRates that finds a hung check only records
  // the failure, while a forced one goes on to start a new request.
  next.lastChecked = now;
  commit(std::move(next));
}

void AppStore::refreshRates(bool force, std::function<void()> done) {
  expireStaleCheck();
  const AppState& state = *state_;
  const std::int64_t now = services_.clock.nowMs();
  // The test and the setting of "loading" happen with no wait between, so one check runs at a time.
  // A last check ahead of the clock (the clock ran ahead, then was put right) is long ago.
  const bool checkedLately = state.lastChecked <= now && now - state.lastChecked < kRefreshIntervalMs;
  if (state.status == RefreshStatus::Loading || (!force && checkedLately)) {
    if (done) done();
    return;
  }
  AppState loading = state;
  loading.status = RefreshStatus::Loading;
  const std::uint64_t generation = ++checkGeneration_;
  checkStartedAt_ = now;
  commit(std::move(loading));

  std::weak_ptr<AppStore*> alive = self_;
  fetchRates(services_.http, ratesEndpoint_, [alive, generation, done = std::move(done)](Result<RatesDocument> result) {
    auto self = alive.lock();
    if (!self) return;
    AppStore& store = **self;
    if (generation == store.checkGeneration_ && store.state_->status == RefreshStatus::Loading) {
      // Only these three fields: whatever else changed while the request was out stays.
      AppState next = *store.state_;
      if (result.ok()) {
        const std::int64_t now = store.services_.clock.nowMs();
        if (store.isNewerOrSame(*result, *next.rates, now)) {
          next.rates = std::make_shared<const RatesDocument>(std::move(result).value());
        }
        next.status = RefreshStatus::Idle;
      } else {
        next.status = RefreshStatus::Error;
      }
      next.lastChecked = store.services_.clock.nowMs();
      store.commit(std::move(next));
    }
    if (done) done();
  });
}

bool AppStore::setRatesAddress(std::string_view address) {
  auto endpoint = ratesEndpointFor(address);
  if (!endpoint) return false;
  ratesEndpoint_ = std::move(*endpoint);
  return true;
}

void AppStore::setKeypadOpen(bool open) {
  AppState next = *state_;
  next.keypadOpen = open;
  commit(std::move(next));
}

void AppStore::setAdjustment(std::string_view code, std::optional<Adjustment> adjustment) {
  if (!isCurrencyCode(code)) return;
  auto map = std::make_shared<AdjustmentMap>(*state_->adjustments);
  // The old entry goes first: none then simply leaves it out, and a new value takes its place.
  if (auto it = map->find(code); it != map->end()) map->erase(it);
  if (adjustment) map->insert({std::string(code), std::move(*adjustment)});
  AppState next = *state_;
  next.adjustments = std::move(map);
  commit(std::move(next));
}

void AppStore::recordHistory() {
  auto entry = historyEntryFor(*state_, services_.clock.nowMs(), services_.locale);
  if (!entry) return;
  AppState next = *state_;
  next.history = pushHistory(next.history, std::move(*entry));
  commit(std::move(next));
}

void AppStore::restoreHistory(const HistoryEntry& entry) {
  if (!isCurrencyCode(entry.active) || !isExpressionText(entry.expr)) return;
  AppState next = *state_;
  // The entry's currency may have been removed since it was recorded; it is then added at the end.
  if (!listed(*next.currencies, entry.active)) {
    auto list = std::make_shared<std::vector<std::string>>(*next.currencies);
    list->push_back(entry.active);
    next.currencies = std::move(list);
  }
  next.active = entry.active;
  // The calculation itself comes back, not its result, and fresh lets the next number key start
  // over.
  next.expr = entry.expr;
  next.fresh = true;
  commit(std::move(next));
}

void AppStore::removeHistory(std::string_view id) {
  auto list = std::make_shared<std::vector<HistoryEntry>>();
  for (const HistoryEntry& entry : *state_->history) {
    if (entry.id != id) list->push_back(entry);
  }
  AppState next = *state_;
  next.history = std::move(list);
  commit(std::move(next));
}

void AppStore::clearHistory() {
  AppState next = *state_;
  next.history = std::make_shared<const std::vector<HistoryEntry>>();
  commit(std::move(next));
}

void AppStore::setKeepHistory(bool on) {
  AppState next = *state_;
  next.keepHistory = on;
  // Turning history off also clears it, in the same update.
  if (!on) next.history = std::make_shared<const std::vector<HistoryEntry>>();
  commit(std::move(next));
}

void AppStore::setHaptics(bool on) {
  AppState next = *state_;
  next.haptics = on;
  commit(std::move(next));
}

void AppStore::showPastDay(PastDayPtr day) {
  if (day && !day->rates) return;
  AppState next = *state_;
  next.pastDay = std::move(day);
  commit(std::move(next), /*save=*/false);
}

bool AppStore::handleKey(std::string_view key) {
  const bool haptic = state_->haptics;
  // Must precede press, which overwrites the expression with its result.
  if (key == "=" && hasOperator(state_->expr)) recordHistory();
  press(key);
  return haptic;
}

void AppStore::copyValue(std::string_view code, std::function<void(CopyOutcome)> done) {
  const AppState& state = *state_;
  std::optional<Decimal> amount = currentResult(state);
  if (amount && code != state.active) {
    const RatesTable rates = effectiveRatesOf(state, effectiveRates_);
    amount = convert(*amount, state.active, code, *rates);
  }
  if (!amount) {
    if (done) done(CopyOutcome{});
    return;
  }
  const std::string text = toStoredAmount(*amount, code, services_.locale);
  // The message shows what was copied: 0.012345 USD shows as 0.01235 on its row but is copied as 0.01.
  std::string message = copiedText(formatAmount(*Decimal::fromText(text), code, services_.locale), code);
  std::weak_ptr<AppStore*> alive = self_;
  services_.clipboard.writeText(text, [alive, message = std::move(message), done = std::move(done)](bool ok) {
    auto self = alive.lock();
    if (!self) return;
    AppStore& store = **self;
    if (!ok) {
      if (done) done(CopyOutcome{std::string(kCopyFailedText), false});
      return;
    }
    // The setting as it is now: switching it takes effect at the next copy.
    const bool haptic = store.state_->haptics;
    store.recordHistory();
    if (done) done(CopyOutcome{message, haptic});
  });
}

std::optional<std::string> AppStore::pasteAmount(std::string_view text) {
  const auto read = readPastedAmount(text, *state_->currencies, services_.locale);
  if (!read) {
    std::string code;
    for (char c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c >= 'A' && c <= 'Z') code += c;
    }
    return pasteRefusalText(read.error(), code);
  }
  AppState next = *state_;
  if (read->code) next.active = *read->code;
  next.expr = read->numeral;
  next.fresh = true;
  commit(std::move(next));
  return std::nullopt;
}

}  // namespace cambrel
