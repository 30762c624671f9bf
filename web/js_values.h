// JavaScript values from C++ values by one rule per kind, so that no binding writes a view model's
// members out by hand: texts, numbers and bools as they are, an empty optional as null, a vector as
// an array, a struct with a `fields(const T&, F&&)` visitor beside it as a plain object of those
// members in the visitor's order (an omittable one left out when empty), and a map with a
// `keyedFields` visitor as an object of its entries (base/fields.h). Also the two checks on what the
// page passes in: a time in milliseconds and a value read through JSON.
#pragma once

#include "base/fields.h"
#include "base/named_enum.h"
#include "rates/json_input.h"
#include "state/saved_record.h"
#include "web/text_crossing.h"

#include <emscripten/val.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cambrel::web {

inline emscripten::val jsValue(std::string_view text) { return jsText(text); }
inline emscripten::val jsValue(const std::string& text) { return jsText(text); }
inline emscripten::val jsValue(const char* text) { return jsText(text); }
inline emscripten::val jsValue(bool on) { return emscripten::val(on); }

template <class T>
  requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
emscripten::val jsValue(T number) {
  return emscripten::val(static_cast<double>(number));
}

// An enum as its name (base/named_enum.h).
template <NamedEnum E>
emscripten::val jsValue(E e) {
  return jsValue(nameOf(e));
}

template <class T>
emscripten::val jsValue(const std::optional<T>& value);
template <class T>
emscripten::val jsValue(const std::vector<T>& items);
template <HasFields T>
emscripten::val jsValue(const T& value);
template <HasKeyedFields T>
emscripten::val jsValue(const T& map);

template <class T>
emscripten::val jsValue(const std::optional<T>& value) {
  return value ? jsValue(*value) : emscripten::val::null();
}

template <class T>
emscripten::val jsValue(const std::vector<T>& items) {
  emscripten::val out = emscripten::val::array();
  for (const T& item : items) out.call<void>("push", jsValue(item));
  return out;
}

// One member of an object, an omittable one only when it holds a value. Overloads rather than
// presentFields: the module's inlining keeps that extra lambda per struct, about 3 KB in all.
template <class T>
void setMember(emscripten::val& out, const char* name, const T& member) {
  out.set(name, jsValue(member));
}
template <class T>
void setMember(emscripten::val& out, const char* name, const OmittedWhenEmpty<T>& member) {
  if (member.value) out.set(name, jsValue(*member.value));
}
template <class T>
void setMember(emscripten::val& out, const char* name, const NotSaved<T>& member) {
  out.set(name, jsValue(member.value));
}

template <HasFields T>
emscripten::val jsValue(const T& value) {
  emscripten::val out = emscripten::val::object();
  fields(value, [&](const char* name, const auto& member) { setMember(out, name, member); });
  return out;
}

template <HasKeyedFields T>
emscripten::val jsValue(const T& map) {
  emscripten::val out = emscripten::val::object();
  keyedFields(map, [&](const std::string& key, const auto& member) { out.set(key, jsValue(member)); });
  return out;
}

inline emscripten::val textOrNull(const std::optional<std::string>& text) { return jsValue(text); }

// The same value as JSON text by the same rules (numbers other than integers aside), for a large
// model that crosses as one string and one JSON.parse rather than one call per member. Written into
// a plain buffer: the string's own appends cost more than the copying in WebAssembly.
class JsonText {
 public:
  // Room for a key press's patch or snapshot change; a whole model doubles it a few times.
  JsonText() : buffer_(512, '\0') {}

  void put(char c) {
    reserve(1);
    buffer_[size_++] = c;
  }
  void put(std::string_view text) {
    reserve(text.size());
    std::memcpy(buffer_.data() + size_, text.data(), text.size());
    size_ += text.size();
  }
  // `text` as a JSON string: quote, backslash and control characters escaped, all else as it is.
  void quoted(std::string_view text) {
    put('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c != '"' && c != '\\' && c >= 0x20) continue;
      put(text.substr(run, i - run));
      run = i + 1;
      std::string escaped;
      appendJsonString(escaped, text.substr(i, 1));
      put(std::string_view(escaped).substr(1, escaped.size() - 2));
    }
    put(text.substr(run));
    put('"');
  }
  std::string take() && {
    buffer_.resize(size_);
    return std::move(buffer_);
  }

 private:
  void reserve(std::size_t more) {
    if (size_ + more > buffer_.size()) buffer_.resize(std::max(buffer_.size() * 2, size_ + more));
  }

  std::string buffer_;
  std::size_t size_ = 0;
};

inline void appendJson(JsonText& out, std::string_view text) { out.quoted(text); }
inline void appendJson(JsonText& out, const std::string& text) { out.quoted(text); }
inline void appendJson(JsonText& out, const char* text) { out.quoted(text); }
inline void appendJson(JsonText& out, bool on) { out.put(on ? "true" : "false"); }

template <class T>
  requires(std::is_integral_v<T> && !std::same_as<T, bool>)
void appendJson(JsonText& out, T number) {
  out.put(std::to_string(number));
}

template <NamedEnum E>
void appendJson(JsonText& out, E e) {
  out.quoted(nameOf(e));
}

template <class T>
void appendJson(JsonText& out, const std::optional<T>& value);
template <class T>
void appendJson(JsonText& out, const std::vector<T>& items);
template <HasFields T>
void appendJson(JsonText& out, const T& value);
template <HasKeyedFields T>
void appendJson(JsonText& out, const T& map);

template <class T>
void appendJson(JsonText& out, const std::optional<T>& value) {
  if (value) {
    appendJson(out, *value);
  } else {
    out.put("null");
  }
}

template <class T>
void appendJson(JsonText& out, const std::vector<T>& items) {
  out.put('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.put(',');
    appendJson(out, items[i]);
  }
  out.put(']');
}

// Member names are identifiers: nothing in them needs an escape. A map's keys are data.
inline void appendKey(JsonText& out, const char* name) {
  out.put('"');
  out.put(name);
  out.put('"');
}
inline void appendKey(JsonText& out, const std::string& key) { out.quoted(key); }

// An object of the members that `visit` passes to its callback, each written as appendJson writes it.
template <class Visit>
void appendObject(JsonText& out, Visit visit) {
  char open = '{';
  visit([&](const auto& key, const auto& member) {
    out.put(open);
    open = ',';
    appendKey(out, key);
    out.put(':');
    appendJson(out, member);
  });
  if (open == '{') out.put('{');
  out.put('}');
}

template <HasFields T>
void appendJson(JsonText& out, const T& value) {
  appendObject(out, [&](const auto& f) { presentFields(value, f); });
}

template <HasKeyedFields T>
void appendJson(JsonText& out, const T& map) {
  appendObject(out, [&](const auto& f) { keyedFields(map, f); });
}

template <class T>
std::string jsonText(const T& value) {
  JsonText out;
  appendJson(out, value);
  return std::move(out).take();
}

// jsValue's result, built in JavaScript by one JSON.parse.
template <class T>
emscripten::val jsValueByJson(const T& value) {
  static const emscripten::val parse = emscripten::val::global("JSON")["parse"];
  return parse(jsonText(value));
}

// A time from the page; NaN or a number beyond any date must not reach an integer conversion.
inline std::int64_t toMs(double ms) {
  if (!std::isfinite(ms) || std::abs(ms) > 8.64e15) return 0;
  return static_cast<std::int64_t>(ms);
}

// Values from the page arrive through JSON.stringify, so their form is checked in one place.
inline std::optional<nlohmann::ordered_json> jsonOf(const emscripten::val& value) {
  if (value.isUndefined()) return std::nullopt;
  const emscripten::val text = emscripten::val::global("JSON").call<emscripten::val>("stringify", value);
  if (!text.isString()) return std::nullopt;
  // The module's one JSON reader; the page's arguments are small and shallow, so the bounds only
  // refuse what no caller could use.
  return parseJsonInput(text.as<std::string>(), JsonBounds{std::size_t{1} << 26, 64});
}

}  // namespace cambrel::web
