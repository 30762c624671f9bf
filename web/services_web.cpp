/*
 * Gives the core its storage, HTTP, clock, clipboard and console from the browser. Storage, time
 * and console calls finish before they return. A request or a clipboard write instead puts its
 * callback in a map under a new id and hands that id to a JavaScript helper, which later calls a
 * function bound on the module; that function takes the callback out of the map and runs it. The
 * helpers object is made once and also serves the Intl code.
 */
#include "web/web_services.h"

#include "rates/fetch_rates.h"
#include "rates/rates_document.h"
#include "state/app_store.h"

#include <emscripten/bind.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

// Everything that may throw in JavaScript is caught there: exceptions must not cross into the core.
// The completions go back through functions the bindings put on the module.
EM_JS(emscripten::EM_VAL, cambrel_make_helpers, (), {
  return Emval.toHandle({
    validTag(tag) {
      // getCanonicalLocales throws on a malformed tag, so the catch is what answers false for one.
      try { return Intl.getCanonicalLocales(tag).length === 1; } catch (e) { return false; }
    },
    canonicalTag(tag) {
      try { return Intl.getCanonicalLocales(tag)[0]; } catch (e) { return ""; }
    },
    defaultTag() {
      // A runtime without a navigator language falls back to the locale Intl itself would choose.
      const nav = globalThis.navigator;
      if (nav && typeof nav.language === "string" && nav.language) return nav.language;
      return new Intl.DateTimeFormat().resolvedOptions().locale;
    },
    likelyRegion(tag) {
      try {
        const region = new Intl.Locale(tag).maximize().region;
        return region === undefined ? "" : region;
      } catch (e) {
        return null;
      }
    },
    decimalSeparator(formatter) {
      // 1000.5 has a fraction, so the formatter has a decimal mark to write, and looking for the
      // part by type keeps a grouping mark from being taken for it.
      const part = formatter.formatToParts(1000.5).find((p) => p.type === "decimal");
      return part === undefined ? null : part.value;
    },
    localDay(ms) {
      const d = new Date(ms);
      // getMonth counts from 0, so 1 is added: January is 1. The three parts are read before
      // setHours changes the date.
      const day = [d.getFullYear(), d.getMonth() + 1, d.getDate()];
      // Midnight is set through the local calendar and not by rounding down to 24 hours, because
      // days on which the clocks change are longer or shorter.
      d.setHours(0, 0, 0, 0);
      day.push(d.getTime());
      return day;
    },
    read(key) {
      // Merely reaching for localStorage can throw where the browser blocks it, so that stands
      // inside the try as well. A missing key, a missing storage and a failure all give null.
      try { return globalThis.localStorage ? globalThis.localStorage.getItem(key) : null; } catch (e) { return null; }
    },
    fetch(id, url, maxBytes, limitMs) {
      // The body is read only up to maxBytes: a larger one never reaches the module, whose memory
      // grows with what it is given and never shrinks.
      const readCapped = async (response) => {
        const declared = Number(response.headers ? response.headers.get("content-length") : 0);
        const reader = response.body && response.body.getReader ? response.body.getReader() : null;
        if (declared > maxBytes || !reader) {
          // A declared length over the cap is refused before any of the body is read. A missing
          // header counts as 0 and passes, so the loop below still has to count what really
          // arrives.
          if (declared > maxBytes) {
            if (reader) reader.cancel().catch(() => {});
            return null;
          }
          // Without a stream the body can only be read whole, and the cap is then compared with
          // the text's length in UTF-16 units.
          const text = await response.text();
          return text.length > maxBytes ? null : text;
        }
        const chunks = [];
        let size = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          size += value.byteLength;
          // The size is checked before the chunk is kept. With a cap of 10, chunks of 6 and 5
          // bytes make 11, so the second is dropped and the download cancelled; the empty catch
          // keeps a failed cancel from showing up as an unhandled rejection.
          if (size > maxBytes) {
            reader.cancel().catch(() => {});
            return null;
          }
          chunks.push(value);
        }
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const chunk of chunks) {
          // The chunks are joined before decoding because a character of several bytes may be
          // split between two of them. Chunks of 3 and 5 bytes go to places 0 and 3.
          bytes.set(chunk, at);
          at += chunk.byteLength;
        }
        return new TextDecoder().decode(bytes);
      };
      // Starting from a resolved promise turns even an error thrown while the request is being set
      // up into a rejection, which the last catch reports. An HTTP error status is not a
      // rejection: it arrives through cambrelHttpDone with its body.
      Promise.resolve()
        // A hung request gives up at the store's limit and fails like any other, so later checks are not blocked.
        .then(() => fetch(url, { cache: "no-cache", credentials: "omit", signal: AbortSignal.timeout(limitMs) }))
        .then((response) => readCapped(response).then((body) => {
          if (body === null) Module.cambrelHttpFailed(id, "Rates response is too large");
          else Module.cambrelHttpDone(id, response.status, body);
        }))
        .catch((e) => Module.cambrelHttpFailed(id, String((e && e.message) || e)));
    },
    copy(id, text, writer) {
      // The desktop host gives page script no clipboard of its own (it could read one); the page hands
      // over its host's writer.
      Promise.resolve()
        .then(() => typeof writer === "function" ? writer(text) : globalThis.navigator.clipboard.writeText(text))
        .then(() => Module.cambrelClipboardDone(id, true), () => Module.cambrelClipboardDone(id, false));
    },
  });
});

// A save on every change and the time of every key press cross by one import each.
EM_JS(bool, cambrel_storage_write, (const char* key, std::size_t keyLength, emscripten::EM_VAL text), {
  const name = cambrelReadText(key, keyLength);
  try {
    if (!globalThis.localStorage) {
      console.warn(`Unable to update item '${name}': the storage is unavailable`);
      return false;
    }
    globalThis.localStorage.setItem(name, Emval.toValue(text));
    return true;
  } catch (e) {
    // setItem throws when the quota is full, for one; the caller learns of it only by the false.
    return false;
  }
});

EM_JS(double, cambrel_now_ms, (), { return Date.now(); });

namespace cambrel::web {
namespace {

using emscripten::val;

std::map<int, HttpClient::Done>& pendingHttp() {
  static std::map<int, HttpClient::Done> pending;
  return pending;
}

std::map<int, Clipboard::Done>& pendingClipboard() {
  static std::map<int, Clipboard::Done> pending;
  return pending;
}

// HTTP and clipboard calls draw from the same counter, starting at 1, so an id is not shared
// between the two maps.
int nextId() {
  static int id = 0;
  return ++id;
}

}  // namespace

emscripten::val& jsHelpers() {
  // The handle made by Emval.toHandle already carries a reference, which take_ownership adopts
  // without adding another.
  static val helpers = val::take_ownership(cambrel_make_helpers());
  return helpers;
}

// Gives the stored text as a JavaScript string, without copying it into the module's memory as
// read() does.
emscripten::val WebStorage::readValue(std::string_view key) {
  val text = jsHelpers().call<val>("read", std::string(key));
  return text.isString() ? text : val::null();
}

std::optional<std::string> WebStorage::read(std::string_view key) {
  val text = readValue(key);
  if (!text.isString()) return std::nullopt;
  return text.as<std::string>();
}

// Makes the JavaScript string for a text and remembers which view it came from, so that a write()
// of that same view can store it without crossing the text a second time.
emscripten::val WebStorage::textValue(std::string_view text) {
  given_ = crossing_(text);
  givenAt_ = text.data();
  givenSize_ = text.size();
  return given_;
}

bool WebStorage::write(std::string_view key, std::string_view text) {
  // The match is by address and length, not by content, so a text given to textValue() must stay
  // in place and unchanged until it is written.
  const bool given = text.data() == givenAt_ && text.size() == givenSize_;
  val value = given ? std::move(given_) : crossing_(text);
  // The kept string serves one write at most. Any write drops it, even one of another text, so a
  // new text later put in the same storage crosses anew.
  given_ = val::undefined();
  givenAt_ = nullptr;
  // The handle is only lent for the call, so value has to live until it returns. The key is a view
  // without a terminating zero, hence its length goes along.
  return cambrel_storage_write(key.data(), key.size(), value.as_handle());
}

void FetchHttpClient::get(const std::string& url, Done done) {
  const int id = nextId();
  // The callback is stored before the helper starts, so it is in place whenever the completion
  // comes.
  pendingHttp().emplace(id, std::move(done));
  jsHelpers().call<void>("fetch", id, url, static_cast<double>(kMaxRatesBytes), static_cast<double>(kRatesRequestLimitMs));
}

void completeHttp(int id, int status, const std::string& body) {
  auto it = pendingHttp().find(id);
  if (it == pendingHttp().end()) return;
  // The callback is moved out and its entry erased before it runs, so it may start another
  // request, which changes the map. A second completion for the same id finds nothing and is
  // ignored.
  HttpClient::Done done = std::move(it->second);
  pendingHttp().erase(it);
  done(HttpResponse{status, body});
}

// Reached for a network error, a timeout or a body over the cap; the message becomes the Error
// given to the callback.
void failHttp(int id, const std::string& message) {
  auto it = pendingHttp().find(id);
  if (it == pendingHttp().end()) return;
  HttpClient::Done done = std::move(it->second);
  pendingHttp().erase(it);
  done(Error{message});
}

std::int64_t WebClock::nowMs() { return static_cast<std::int64_t>(cambrel_now_ms()); }

void WebClipboard::writeText(const std::string& text, Done done) {
  const int id = nextId();
  pendingClipboard().emplace(id, std::move(done));
  // The helper uses writer_ when it is a function and the browser's clipboard otherwise; either
  // way the outcome comes back later through completeClipboard.
  jsHelpers().call<void>("copy", id, text, writer_);
}

void completeClipboard(int id, bool ok) {
  auto it = pendingClipboard().find(id);
  if (it == pendingClipboard().end()) return;
  Clipboard::Done done = std::move(it->second);
  pendingClipboard().erase(it);
  done(ok);
}

void WebConsole::error(std::string_view message) { val::global("console").call<void>("error", std::string(message)); }

void WebConsole::warning(std::string_view message) { val::global("console").call<void>("warn", std::string(message)); }

}  // namespace cambrel::web

// The helpers' completions come back through these.
EMSCRIPTEN_BINDINGS(cambrel_services) {
  // These names must match the Module calls in the helpers above, which find them by name only
  // when a request completes.
  emscripten::function("cambrelHttpDone", &cambrel::web::completeHttp);
  emscripten::function("cambrelHttpFailed", &cambrel::web::failHttp);
  emscripten::function("cambrelClipboardDone", &cambrel::web::completeClipboard);
}
