/*
 * Writes the app state as the JSON text {"state":{...},"version":1}. StateWriter::write walks
 * savedFields, and appendMember, chosen by each member's type, works down through nested objects
 * and lists. The text of a shared field is kept between calls and used again while the state still
 * points to the same object, so such an object must not change once it has been written.
 */
#include "state/saved_record.h"

#include "base/fields.h"
#include "rates/numbers.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace cambrel {
namespace {

// JSON.stringify writes NaN and the infinities as null.
void appendNumber(std::string& out, double x) { out += std::isfinite(x) ? shortestNumeral(x) : "null"; }

void appendBool(std::string& out, bool b) { out += b ? "true" : "false"; }

void appendMember(std::string& out, std::string_view text) { appendJsonString(out, text); }
void appendMember(std::string& out, double x) { appendNumber(out, x); }
// A const char* would land here and not on the text overload, since pointer to bool is a built-in
// conversion; text has to come as a string or string_view.
void appendMember(std::string& out, bool b) { appendBool(out, b); }
void appendMember(std::string& out, std::int64_t n) { out += std::to_string(n); }

// Text already written as JSON: a shared field's remembered text.
struct RawJson {
  const std::string& text;
};
void appendMember(std::string& out, RawJson json) { out += json.text; }

template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<const T>> : std::true_type {};
// Declared ahead because lists and objects nest in each other, and the call in appendObject must
// find all three.
template <class T>
void appendMember(std::string& out, const std::vector<T>& items);
template <HasFields T>
void appendMember(std::string& out, const T& value);
template <HasKeyedFields T>
void appendMember(std::string& out, const T& map);

// An object of the members that `visit` passes to its callback, each written as appendMember writes it.
template <class Visit>
void appendObject(std::string& out, Visit visit) {
  // The first member is preceded by '{' and later ones by ',', as in {"a":1,"b":2}. If the
  // separator is still '{' at the end, nothing was visited and the brace is added there to make
  // {}.
  char separator = '{';
  visit([&](std::string_view name, const auto& member) {
    out += separator;
    separator = ',';
    appendJsonString(out, name);
    out += ':';
    appendMember(out, member);
  });
  if (separator == '{') out += '{';
  out += '}';
}

template <HasFields T>
void appendMember(std::string& out, const T& value) {
  appendObject(out, [&](const auto& f) { presentFields(value, f); });
}

template <HasKeyedFields T>
void appendMember(std::string& out, const T& map) {
  appendObject(out, [&](const auto& f) { keyedFields(map, f); });
}

template <class T>
void appendMember(std::string& out, const std::vector<T>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    appendMember(out, items[i]);
  }
  out += ']';
}

template <class T, class Write>
const std::string& cached(std::shared_ptr<const void>& key, std::string& text, const std::shared_ptr<const T>& field,
                          Write write) {
  // Comparing pointers is enough because key shares ownership of the object it remembers, so that
  // address cannot pass to a new object. Empty text means nothing has been written yet.
  if (key != field || text.empty()) {
    text.clear();
    write(text);
    key = field;
  }
  return text;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // Runs of characters that need no escape are copied whole: nearly every text is one such run.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The cast keeps UTF-8 bytes from 0x80 up out of the control range; as a signed char they
    // would be negative and count as below 0x20.
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += "0123456789abcdef"[(c >> 4) & 0xF];
        out += "0123456789abcdef"[c & 0xF];
    }
  }
  out.append(text, run, std::string_view::npos);
  out += '"';
}

std::string StateWriter::write(const AppState& state) {
  std::string out;
  out.reserve(lastSize_ + 64);
  out += "{\"state\":";
  std::size_t shared = 0;
  appendObject(out, [&](const auto& f) {
    savedFields(state, [&](const char* name, const auto& member) {
      if constexpr (IsShared<std::decay_t<decltype(member)>>::value) {
        // Slots go by the order in which savedFields visits the shared fields. A field that came
        // to another slot would not match the key there, and its text would be written anew.
        Fragment& fragment = shared_.at(shared++);
        f(name, RawJson{cached(fragment.key, fragment.text, member, [&](std::string& text) { appendMember(text, *member); })});
      } else {
        f(name, member);
      }
    });
  });
  out += ",\"version\":1}";
  lastSize_ = out.size();
  return out;
}

}  // namespace cambrel
