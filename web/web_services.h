// The platform services of the page: Intl for the locale service, localStorage, fetch, the
// asynchronous clipboard, Date.now and the console. Each keeps what is costly to build (Intl
// formatters) for the life of the object. The page's one script thread calls them.
#pragma once

#include "services/clipboard.h"
#include "services/clock.h"
#include "services/console.h"
#include "services/http.h"
#include "services/locale.h"
#include "services/storage.h"
#include "web/text_crossing.h"

#include <emscripten/val.h>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace cambrel::web {

// JavaScript helpers that need try/catch or promises, built once (services_web.cpp).
emscripten::val& jsHelpers();

class IntlLocaleService final : public LocaleService {
 public:
  // "" is the page's default locale (in Node, the process's LANG); a tag Intl refuses means it too.
  explicit IntlLocaleService(const std::string& tag = "");

  std::string languageTag() override;
  Result<std::optional<std::string>> likelyRegion(std::string_view tag) override;
  std::string platformFormatDecimal(std::string_view numeral, int minFraction, int maxFraction) override;
  // formatDecimal as a JavaScript string, for results that go straight back to the page.
  emscripten::val formatDecimalValue(std::string_view numeral, int minFraction, int maxFraction);
  std::optional<std::string> decimalSeparator() override;
  std::string formatSignificant(double value, int maxSignificant) override;
  std::string relativeTime(int count, RelativeUnit unit) override;
  std::string formatDate(std::int64_t ms, DateFields fields) override;
  std::string formatTime(std::int64_t ms) override;
  LocalDay localDay(std::int64_t ms) override;

 protected:
  std::optional<int> lookUpCurrencyDigits(const std::string& code) override;
  std::optional<std::string> lookUpCurrencyName(const std::string& code) override;
  CurrencySymbols lookUpCurrencySymbols(const std::string& code) override;

 private:
  emscripten::val& dateFormat(std::optional<emscripten::val>& slot, const char* kind);
  emscripten::val platformFormatDecimalValue(std::string_view numeral, int minFraction, int maxFraction);
  std::string formatRelativeTime(int count, RelativeUnit unit);

  emscripten::val locales_;  // undefined for the default locale, else the tag
  std::string tag_;
  std::map<std::pair<int, int>, emscripten::val> fractionFormatters_;
  std::map<int, emscripten::val> significantFormatters_;
  std::optional<std::optional<std::string>> decimalSeparator_;
  std::optional<emscripten::val> relative_;
  std::map<std::pair<int, RelativeUnit>, std::string> relativeTimes_;
  std::optional<emscripten::val> weekdayDayMonth_;
  std::optional<emscripten::val> dayMonthYear_;
  std::optional<emscripten::val> hourMinute_;
};

// localStorage; where there is none (Node) nothing is kept and writes fail.
class WebStorage final : public Storage {
 public:
  std::optional<std::string> read(std::string_view key) override;
  bool write(std::string_view key, std::string_view text) override;
  // What read gives, as the page's string or null, without a copy into the core.
  emscripten::val readValue(std::string_view key);
  // `text` as a JavaScript string, made from what changed since an earlier text. The next write of
  // these very bytes (the same text, still alive and unchanged, as the store's save hands its
  // listener and then storage) takes this string rather than comparing them again.
  emscripten::val textValue(std::string_view text);

 private:
  TextCrossing crossing_;
  const char* givenAt_ = nullptr;
  std::size_t givenSize_ = 0;
  emscripten::val given_ = emscripten::val::undefined();
};

// fetch with cache mode "no-cache" and no credentials; a body over kMaxRatesBytes fails unread.
class FetchHttpClient final : public HttpClient {
 public:
  void get(const std::string& url, Done done) override;
};

class WebClock final : public Clock {
 public:
  std::int64_t nowMs() override;
};

// The writer the page hands the store (in the desktop host, its bridge's write-only clipboard
// command), else navigator.clipboard.writeText; fails where there is neither.
class WebClipboard final : public Clipboard {
 public:
  void writeText(const std::string& text, Done done) override;
  // A function of the text that returns a promise, or undefined for navigator.clipboard.
  void setWriter(emscripten::val writer) { writer_ = std::move(writer); }

 private:
  emscripten::val writer_ = emscripten::val::undefined();
};

class WebConsole final : public Console {
 public:
  void error(std::string_view message) override;
  void warning(std::string_view message) override;
};

// Completions the JavaScript helpers report back through the module (bindings_rates.cpp binds them).
void completeHttp(int id, int status, const std::string& body);
void failHttp(int id, const std::string& message);
void completeClipboard(int id, bool ok);

}  // namespace cambrel::web
