// Enums that cross to the page, the case tables and the page's types as one of a fixed list of names,
// declared once beside the enum, in the order of its enumerators (which count from zero):
//
//   enum class RateMode { Market, Fee, Rate };
//   constexpr std::array<std::string_view, 3> enumNames(RateMode) { return {"market", "fee", "rate"}; }
//
//   nameOf(RateMode::Fee)        // "fee"
//   enumFrom<RateMode>("rate")   // RateMode::Rate; "Rate" gives none
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace cambrel {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { enumNames(e)[0] } -> std::convertible_to<std::string_view>;
};

template <NamedEnum E>
constexpr std::string_view nameOf(E e) {
  const auto names = enumNames(e);
  const auto index = static_cast<std::size_t>(e);
  return index < names.size() ? std::string_view(names[index]) : std::string_view();
}

template <NamedEnum E>
constexpr std::optional<E> enumFrom(std::string_view name) {
  const auto names = enumNames(E{});
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace cambrel
