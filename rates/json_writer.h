// The one JSON writer of values with `fields` and `keyedFields` visitors (base/fields.h), with two
// outputs: an nlohmann value (fieldsJson: the rates document's JSON, the case tables' view of every
// model) and compact text (appendJson into a JsonText: the saved record, the page's large models and
// state changes). Both follow one rule per kind: texts and bools as they are, a named enum as its
// name (base/named_enum.h), an empty optional as null (an omittable one left out), a vector as an
// array, a struct or a map as an object in its visitor's order. Numbers are written as the page's
// JSON.stringify writes them: the text by shortestNumeral ("1", "0.895588", "1e+21"; NaN and the
// infinities as null), the value with whole doubles as integers so that its dump agrees ("1", not
// "1.0"). It reads nothing (rates/json_input.h does).
#pragma once

#include "base/fields.h"
#include "base/named_enum.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cambrel {

// --- the value --------------------------------------------------------------------------------

template <class T>
nlohmann::ordered_json fieldsJson(const T& value);

template <class T>
nlohmann::ordered_json fieldsJson(const std::optional<T>& value) {
  return value ? fieldsJson(*value) : nlohmann::ordered_json(nullptr);
}

template <class T>
nlohmann::ordered_json fieldsJson(const std::vector<T>& items) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const T& item : items) out.push_back(fieldsJson(item));
  return out;
}

template <class T>
nlohmann::ordered_json fieldsJson(const T& value) {
  if constexpr (HasFields<T>) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    presentFields(value, [&](const char* name, const auto& member) { out[name] = fieldsJson(member); });
    return out;
  } else if constexpr (HasKeyedFields<T>) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    keyedFields(value, [&](const std::string& key, const auto& member) { out[key] = fieldsJson(member); });
    return out;
  } else if constexpr (NamedEnum<T>) {
    return std::string(nameOf(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    if (std::trunc(value) == value && std::abs(value) < 9007199254740992.0) return static_cast<std::int64_t>(value);
    return value;
  } else {
    return value;
  }
}

// --- the text ---------------------------------------------------------------------------------

// Appends `text` as a JSON string: quote, backslash and control characters escaped, all else as it is.
void appendJsonString(std::string& out, std::string_view text);

// The number as JSON.stringify writes it.
std::string jsonNumber(double x);

// The text being written, in a plain buffer: the string's own appends cost more than the copying in
// WebAssembly.
class JsonText {
 public:
  // Room for a key press's patch or snapshot change; a whole model doubles it a few times.
  explicit JsonText(std::size_t room = 512) : buffer_(room, '\0') {}

  void put(char c) {
    reserve(1);
    buffer_[size_++] = c;
  }
  void put(std::string_view text) {
    reserve(text.size());
    std::memcpy(buffer_.data() + size_, text.data(), text.size());
    size_ += text.size();
  }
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
  std::size_t size() const { return size_; }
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

// The same text appended to a std::string: for one long text made of a few large pieces (the saved
// record), whose room is reserved once and never cleared first.
class JsonString {
 public:
  explicit JsonString(std::string& out) : out_(out) {}
  void put(char c) { out_ += c; }
  void put(std::string_view text) { out_.append(text); }
  void quoted(std::string_view text) { appendJsonString(out_, text); }

 private:
  std::string& out_;
};

template <class S>
concept JsonSink = std::same_as<S, JsonText> || std::same_as<S, JsonString>;

// Text already written as JSON, such as a shared member's remembered text.
struct RawJson {
  const std::string& text;
};

template <JsonSink S>
void appendJson(S& out, std::string_view text) {
  out.quoted(text);
}
template <JsonSink S>
void appendJson(S& out, const std::string& text) {
  out.quoted(text);
}
template <JsonSink S>
void appendJson(S& out, const char* text) {
  out.quoted(text);
}
template <JsonSink S>
void appendJson(S& out, bool on) {
  out.put(on ? "true" : "false");
}
template <JsonSink S>
void appendJson(S& out, RawJson json) {
  out.put(json.text);
}
template <JsonSink S>
void appendJson(S& out, double x) {
  out.put(jsonNumber(x));
}

template <JsonSink S, class T>
  requires(std::is_integral_v<T> && !std::same_as<T, bool>)
void appendJson(S& out, T number) {
  out.put(std::to_string(number));
}

template <JsonSink S, NamedEnum E>
void appendJson(S& out, E e) {
  out.quoted(nameOf(e));
}

template <JsonSink S, class T>
void appendJson(S& out, const std::optional<T>& value);
template <JsonSink S, class T>
void appendJson(S& out, const std::vector<T>& items);
template <JsonSink S, HasFields T>
void appendJson(S& out, const T& value);
template <JsonSink S, HasKeyedFields T>
void appendJson(S& out, const T& map);

template <JsonSink S, class T>
void appendJson(S& out, const std::optional<T>& value) {
  if (value) {
    appendJson(out, *value);
  } else {
    out.put("null");
  }
}

template <JsonSink S, class T>
void appendJson(S& out, const std::vector<T>& items) {
  out.put('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.put(',');
    appendJson(out, items[i]);
  }
  out.put(']');
}

// Member names are identifiers: nothing in them needs an escape. A map's keys are data.
template <JsonSink S>
void appendKey(S& out, const char* name) {
  out.put('"');
  out.put(name);
  out.put('"');
}
template <JsonSink S>
void appendKey(S& out, const std::string& key) {
  out.quoted(key);
}

// An object of the members that `visit` passes to its callback, each written as appendJson writes it.
template <JsonSink S, class Visit>
void appendObject(S& out, Visit visit) {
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

template <JsonSink S, HasFields T>
void appendJson(S& out, const T& value) {
  appendObject(out, [&](const auto& f) { presentFields(value, f); });
}

template <JsonSink S, HasKeyedFields T>
void appendJson(S& out, const T& map) {
  appendObject(out, [&](const auto& f) { keyedFields(map, f); });
}

template <class T>
std::string jsonText(const T& value) {
  JsonText out;
  appendJson(out, value);
  return std::move(out).take();
}

}  // namespace cambrel
