// JSON from a struct's `fields(const T&, F&&)` visitor, by the same rules as the page's values
// (web/js_values.h): an empty optional is null, a vector an array, a struct an object of its members
// in the visitor's order. The case tables compare models with it, so that they see what the page sees.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::testing {

struct AnyMember {
  template <class V>
  void operator()(const char*, const V&) const {}
};

template <class T>
concept HasFields = requires(const T& value) { fields(value, AnyMember{}); };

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
    fields(value, [&](const char* name, const auto& member) { out[name] = fieldsJson(member); });
    return out;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else {
    return value;
  }
}

}  // namespace cambrel::testing
