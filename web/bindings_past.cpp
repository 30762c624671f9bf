// Past days for the page: one PastDays per store (state/past_days.h) with its own fetch, storage
// and clock, over the AppStore of a Store object, its declared methods bound from
// state/past_days_face.h. web/past.mjs puts it on createStore()'s face.
#include "state/past_days_face.h"
#include "web/face_binding.h"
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

  PastDays& face() { return days_; }

  // These two keep their names: the shipped module defers them by name (web/CMakeLists.txt).
  // `done` gets null once the day is shown, or the text saying why it cannot be.
  void show(const std::string& day, val done) {
    days_.show(day, [done](std::optional<std::string> failure) { done(failure ? jsValue(*failure) : val::null()); });
  }
  void openChart(const std::string& base, const std::string& quote, const std::string& range, val done) {
    days_.openChart(base, quote, range, [done] { done(); });
  }
  void chartLoading(const std::string& base, const std::string& quote, const std::string& range) { days_.chartLoading(base, quote, range); }

 private:
  FetchHttpClient http_;
  WebStorage storage_;
  WebClock clock_;
  PastDays days_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(cambrel_past_days) {
  auto days = emscripten::class_<PastDaysHandle>("PastDays");
  days.constructor<const val&>()
      .function("show", &PastDaysHandle::show)
      .function("openChart", &PastDaysHandle::openChart)
      .function("chartLoading", &PastDaysHandle::chartLoading);
  visitPastDays(FaceBinder<PastDaysHandle>{days});
}

}  // namespace cambrel::web
