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
#include "rates/json_writer.h"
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
