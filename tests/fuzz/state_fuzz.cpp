// Feeds arbitrary stored text to restoreState. Beyond "no crash, no undefined behaviour" the store's
// invariants must hold afterwards, a few actions must keep them, and what the store then saves must
// read back to the very same record.
#include "services/icu_locale.h"
#include "state/app_store.h"
#include "state/main_screen.h"
#include "tests/support/service_doubles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace cambrel;

// Each input becomes the stored record of a fresh store, which restores from it, goes through a
// short run of actions and saves again into the same doubled storage. A second store then restores
// that record and must write identical text. A check that fails aborts, so the fuzzer keeps the
// input as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

// Each pointer is tested before it is dereferenced, so a missing part fails as a check.
void checkInvariants(const AppState& state) {
  check(state.currencies && !state.currencies->empty());
  const std::set<std::string> unique(state.currencies->begin(), state.currencies->end());
  // The set drops duplicates: USD, EUR, USD would leave 2 codes against 3 in the list.
  check(unique.size() == state.currencies->size());
  for (const std::string& code : *state.currencies) check(isCurrencyCode(code));
  check(unique.count(state.active) == 1);
  check(isExpressionText(state.expr));
  check(state.rates && state.rates->rates && state.rates->rates->find("USD") != nullptr);
  check(state.adjustments && state.history && state.history->size() <= 100);
  for (const HistoryEntry& entry : *state.history) check(isCurrencyCode(entry.active) && isExpressionText(entry.expr));
}

// Built on the first call and shared by later inputs; the fixed tag keeps a replayed input
// independent of the machine's locale.
LocaleService& locale() {
  static IcuLocaleService service("en-US");
  return service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  testing::ServiceDoubles doubles;
  doubles.storage.write(kStateKey, text);

  AppStore store(doubles.with(locale()));
  store.restoreState();
  checkInvariants(*store.getState());
  check(store.getState()->status == RefreshStatus::Idle);

  // Copied, because the actions below may replace the list. The invariants just checked guarantee
  // a last element; with a single currency it is the active one.
  const std::string other = store.getState()->currencies->back();
  store.handleKey("1");
  store.handleKey("+");
  store.setActive(other);
  store.handleKey("=");
  store.recordHistory();
  store.copyValue(store.getState()->active, [](CopyOutcome) {});
  // Takes away the very currency that is active, so the checks below also cover what becomes of
  // the active code.
  store.removeCurrency(store.getState()->active);
  MainScreenModeler(locale()).build(*store.getState(), doubles.clock.nowMs());
  checkInvariants(*store.getState());

  // If nothing was saved, at() throws and the run ends as a failure.
  const std::string saved = doubles.storage.items().at(std::string(kStateKey));
  AppStore again(doubles.with(locale()));
  again.restoreState();
  check(StateWriter().write(*again.getState()) == saved);
  return 0;
}
