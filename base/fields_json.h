// JSON from the `fields` and `keyedFields` visitors (base/fields.h), by the rules of the page's values:
// texts and bools as they are, a named enum as its name (base/named_enum.h), an empty optional as null
// (an omittable one left out), a vector as an array, a struct or a map as an object in its visitor's
// order. A whole double is written as an integer ("1", not "1.0"), as JSON.stringify and the relay
// write it. The rates table's JSON and the case tables' view of every model come from here.
#pragma once

#include "base/fields.h"
#include "base/named_enum.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cambrel {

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

}  // namespace cambrel
