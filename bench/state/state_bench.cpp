// The same key press natively: the action with its save (press), the save alone, and the main
// screen model, over the state the WebAssembly benchmark builds (bench/state/press.mjs).
#include "services/icu_locale.h"
#include "state/app_store.h"
#include "state/main_screen.h"
#include "tests/support/service_doubles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace cambrel;

// The restored state grown to a fixed size for timing. The member order matters: the store is
// built from the doubles and the locale, and the modeler from the locale, so those must exist
// first.
struct Fixture {
  testing::ServiceDoubles doubles;
  IcuLocaleService locale{"en-US"};
  AppStore store{doubles.with(locale)};
  MainScreenModeler modeler{locale};

  Fixture() {
    store.restoreState();
    // Six codes join the restored list, which has to bring four for the check below to find ten.
    for (const char* code : {"CHF", "CAD", "AUD", "CNY", "INR", "SEK"}) store.addCurrency(code);
    store.setAdjustment("EUR", Adjustment::fee(3));
    store.setAdjustment("GBP", Adjustment::rate("EUR", 1.15));
    // Records 100 different calculations, from 2*3.5 = 7 up to 101*3.5 = 353.5, with the clock
    // moved before each so that no two share a moment.
    for (int i = 0; i < 100; ++i) {
      store.press("clear");
      for (const char c : std::to_string(i + 2) + "*3.5") store.press(std::string(1, c));
      doubles.clock.advance(61000);
      store.recordHistory();
    }
    store.press("clear");
    // Stops the run if an entry was refused or merged, since timings over a smaller state could
    // not be compared.
    if (store.getState()->history->size() != 100 || store.getState()->currencies->size() != 10) std::abort();
  }
};

// Built on the first call and shared afterwards, so each benchmark starts from the state the one
// before it left.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Nine keys and then nine backs, so the expression does not grow with the number of iterations.
const char* const kCycle[] = {"1", "2", "3", "+", "4", "5", "*", "6", "%", "back",
                              "back", "back", "back", "back", "back", "back", "back", "back"};

void BM_Press(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t i = 0;
  for (auto _ : state) f.store.handleKey(kCycle[i++ % std::size(kCycle)]);
}

void BM_Save(benchmark::State& state) {
  Fixture& f = fixture();
  StateWriter writer;
  for (auto _ : state) {
    f.doubles.storage.write(kStateKey, writer.write(*f.store.getState()));
  }
}

void BM_MainScreen(benchmark::State& state) {
  Fixture& f = fixture();
  f.store.press("clear");
  for (const char* key : {"1", "2", "3", "+", "4", "5"}) f.store.press(key);
  for (auto _ : state) benchmark::DoNotOptimize(f.modeler.build(*f.store.getState(), f.doubles.clock.nowMs()));
}

BENCHMARK(BM_Press);
BENCHMARK(BM_Save);
BENCHMARK(BM_MainScreen);

}  // namespace

BENCHMARK_MAIN();
