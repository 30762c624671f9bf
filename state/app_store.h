// AppStore is the interface's single source of truth: it holds the current AppState, runs every
// action on it, tells subscribers about each new record and saves it. Each action that sets fields
// makes exactly one new record (unchanged fields stay the same objects), one notification to every
// subscriber in registration order, then one save. It draws nothing and keeps no timers: the pause,
// visibility and refresh schedules belong to the page, which calls the actions.
#pragma once

#include "services/services.h"
#include "state/app_state.h"
#include "state/saved_record.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel {

// Least time between two unforced rates checks, counted from the end of the previous one.
inline constexpr std::int64_t kRefreshIntervalMs = 1800000;
// A rates check still running after this long has failed, like any other failure, so that a hung
// request cannot hold off every later check. The page's fetch gives up at the same moment.
inline constexpr std::int64_t kRatesRequestLimitMs = 30000;

// What a copy yields: the toast text, none when there was nothing to copy, and whether the page
// gives its success vibration (the clipboard took the text and haptics are on).
struct CopyOutcome {
  std::optional<std::string> toast;
  bool haptic = false;
};

// The members the page sees, in its order: web/js_values.h reads them from here.
template <class F>
void fields(const CopyOutcome& o, F&& f) {
  f("toast", o.toast), f("haptic", o.haptic);
}

// The places the record is kept: the page's storage, and the host's copy beside it.
enum class SaveTarget { Storage, HostCopy };

class AppStore {
 public:
  using Listener = std::function<void(const StatePtr& next, const StatePtr& previous)>;
  using Unsubscribe = std::function<void()>;

  // The defaults: the first-run list for the user's language over the built-in table, its first
  // code active. Nothing is restored yet (restoreState does that). The services must outlive the store.
  explicit AppStore(Services services);
  ~AppStore();
  AppStore(const AppStore&) = delete;
  AppStore& operator=(const AppStore&) = delete;

  const StatePtr& getState() const { return state_; }
  // The returned function removes the listener; it is safe to call after the store is gone, and
  // a listener removed during a notification is not called from then on.
  Unsubscribe subscribe(Listener listener);

  // Reads the saved record once, at start-up, and merges it over the defaults; notifies, never saves.
  // `copy` is the host's copy of the record: it stands in when storage holds none or one that cannot
  // be read (which is then kept as the backup), and replaces a readable one when `preferCopy` says
  // it was written later and it restores at least as many fields.
  void restoreState(const std::optional<std::string>& copy = std::nullopt, bool preferCopy = false);

  // Keypad editing with the fresh rule; "=" replaces a calculation by its rounded result.
  void press(std::string_view key);
  // Carries the current amount over, converted; a code that is not listed is refused.
  void setActive(std::string_view code);
  // A tap on a row: setActive and the keypad opened, in one update.
  void selectRow(std::string_view code);
  void addCurrency(std::string_view code);
  // Two updates when the active currency goes: first the amount moves to the new first entry.
  void removeCurrency(std::string_view code);
  // A new order of the list. Refused unless it is a list of distinct codes holding the active one.
  void setCurrencies(std::vector<std::string> list);
  // Ends (calls `done`) after the outcome is in the store, or at once when no check starts.
  void refreshRates(bool force = false, std::function<void()> done = {});
  // The relay the checks ask from now on, as its host hands it over; refused (false, nothing changes)
  // unless ratesEndpointFor takes it. The compiled relay until then.
  bool setRatesAddress(std::string_view address);
  // Where the checks ask: the live table's address, beside which the relay's other files sit.
  const std::string& relayEndpoint() const { return ratesEndpoint_; }
  void setKeypadOpen(bool open);
  // None removes the code's adjustment; every call yields a new map.
  void setAdjustment(std::string_view code, std::optional<Adjustment> adjustment);
  void recordHistory();
  void restoreHistory(const HistoryEntry& entry);
  void removeHistory(std::string_view id);
  void clearHistory();
  void setKeepHistory(bool on);
  void setHaptics(bool on);
  // Every row at that day's table from now on; none goes back to the live table. Nothing is saved.
  void showPastDay(PastDayPtr day);

  // The one entry for keys: "=" on a calculation records it before the press turns it into a result.
  // True when a tap on the keypad gives its light vibration: haptics are on.
  bool handleKey(std::string_view key);
  // Copies the amount the code's row shows, as stored text. The toast is "Copied 1,234.50 USD",
  // "Could not copy", or none when there is nothing to copy. History is recorded only after the
  // clipboard took the text.
  void copyValue(std::string_view code, std::function<void(CopyOutcome)> done);
  // A pasted text: an amount becomes the calculation, in the currency of the list it names (which
  // becomes active), as a result does; anything else changes nothing and yields the message to show.
  std::optional<std::string> pasteAmount(std::string_view text);

  // `watcher` gets the text of every record saved, before storage is asked to keep it, so that a copy
  // kept elsewhere follows every change however storage fares. One watcher; a later one replaces it.
  void watchSaves(std::function<void(std::string_view text)> watcher) { saveWatcher_ = std::move(watcher); }

  // Whether the host could write its copy of the record (the page's timer writes it after watchSaves).
  void reportHostCopy(bool ok) { reportSave(SaveTarget::HostCopy, ok); }

  LocaleService& locale() { return services_.locale; }
  // The state's effective rates, the same object while its table and adjustments are.
  RatesTable effectiveRates() { return effectiveRatesOf(*state_, effectiveRates_); }

 private:
  // The state with `code` active and the amount carried over; none when nothing changes.
  std::optional<AppState> withActive(const AppState& state, std::string_view code);

  struct Subscriber {
    Listener listener;
    bool removed = false;
  };
  struct Subscribers {
    std::vector<std::shared_ptr<Subscriber>> list;
  };

  void commit(AppState next, bool save = true);
  // The outcome of the latest write to one place. While the latest write to either failed, the state
  // is `unsaved` (the status line says so); a change of that makes an update without a save.
  void reportSave(SaveTarget target, bool ok);
  // The refresh rule: the fetched table is taken when it is at least as new as the held one.
  bool isNewerOrSame(const RatesDocument& fetched, const RatesDocument& held, std::int64_t now) const;
  void save();
  // The failure of a check that outlived kRatesRequestLimitMs, recorded when the next call sees it.
  void expireStaleCheck();

  Services services_;
  StatePtr state_;
  std::shared_ptr<Subscribers> subscribers_;
  StateWriter writer_;
  // The unusable record found at start-up, kept under kBackupKey before the first save replaces it.
  std::optional<std::string> pendingBackup_;
  std::function<void(std::string_view)> saveWatcher_;
  EffectiveRatesMemo effectiveRates_;
  std::string ratesEndpoint_;
  bool storageFailed_ = false;
  bool hostCopyFailed_ = false;
  // Tells a rates answer whether the check it belongs to is still the running one.
  std::uint64_t checkGeneration_ = 0;
  std::int64_t checkStartedAt_ = 0;
  // Lets late callbacks see that the store is gone.
  std::shared_ptr<AppStore*> self_;
};

}  // namespace cambrel
