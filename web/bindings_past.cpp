// Past days for the page: one PastDays per store (state/past_days.h) with its own fetch, storage
// and clock, over the AppStore of a Store object. web/past.mjs puts it on createStore()'s face.
#include "state/past_days.h"
#include "web/js_values.h"
#include "web/store_access.h"
#include "web/web_services.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

namespace cambrel::web {
namespace {

using emscripten::val;

class PastDaysHandle {
 public:
  explicit PastDaysHandle(const val& storeHandle) : days_(appStoreOf(storeHandle), http_, storage_, clock_) {}

  // `done` gets null once the day is shown, or the text saying why it cannot be.
  void show(const std::string& day, val done) {
    days_.show(day, [done](std::optional<std::string> failure) { done(failure ? jsValue(*failure) : val::null()); });
  }
  void showToday() { days_.showToday(); }
  val chip() { return jsValue(days_.chip()); }
  val picker(double nowMs) { return jsValue(days_.picker(toMs(nowMs))); }
  val historyDay(double at, double nowMs) { return jsValue(days_.historyDay(toMs(at), toMs(nowMs))); }
  void openChart(const std::string& base, const std::string& quote, const std::string& range, val done) {
    days_.openChart(base, quote, range, [done] { done(); });
  }
  void chartLoading(const std::string& base, const std::string& quote, const std::string& range) { days_.chartLoading(base, quote, range); }
  val chart() { return jsValue(days_.chart()); }
  val chartPoint(int index) { return index < 0 ? val::null() : jsValue(days_.chartPoint(static_cast<std::size_t>(index))); }

 private:
  FetchHttpClient http_;
  WebStorage storage_;
  WebClock clock_;
  PastDays days_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(cambrel_past_days) {
  emscripten::class_<PastDaysHandle>("PastDays")
      .constructor<const val&>()
      .function("show", &PastDaysHandle::show)
      .function("showToday", &PastDaysHandle::showToday)
      .function("chip", &PastDaysHandle::chip)
      .function("picker", &PastDaysHandle::picker)
      .function("historyDay", &PastDaysHandle::historyDay)
      .function("openChart", &PastDaysHandle::openChart)
      .function("chartLoading", &PastDaysHandle::chartLoading)
      .function("chart", &PastDaysHandle::chart)
      .function("chartPoint", &PastDaysHandle::chartPoint);
}

}  // namespace cambrel::web
