// Feeds arbitrary clipboard bytes through what the host hands the page (pastedText) and the store's
// paste. The handed text is bounded valid UTF-8 that cleaning leaves as it is; a paste either leaves
// the state as it was with a message, or makes the calculation an expression the keypad could type
// (at most 15 digits) in a currency of the list.
#include "host/desktop_manners.h"
#include "services/icu_locale.h"
#include "state/app_store.h"
#include "tests/support/service_doubles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace cambrel;

void check(bool ok) {
  if (!ok) std::abort();
}

LocaleService& locale(std::uint8_t which) {
  static IcuLocaleService english("en-US"), german("de-DE"), arabic("ar-EG");
  return which % 3 == 0 ? english : which % 3 == 1 ? german : arabic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string text = host::pastedText(raw);
  check(text.size() <= host::kMaxPastedText);
  check(host::pastedText(text) == text);

  testing::ServiceDoubles doubles;
  AppStore store(doubles.with(locale(size > 0 ? data[0] : 0)));
  store.restoreState();
  const auto before = store.getState();
  const auto message = store.pasteAmount(text);
  const auto after = store.getState();
  if (message) {
    check(!message->empty() && after == before);
    return 0;
  }
  check(isExpressionText(after->expr));
  check(std::count_if(after->expr.begin(), after->expr.end(), [](char c) { return c >= '0' && c <= '9'; }) <= 15);
  check(std::find(after->currencies->begin(), after->currencies->end(), after->active) != after->currencies->end());
  return 0;
}
