// TypeScript declarations of the values web/js_values.h makes, read from the same `fields` visitors
// and enum names, so that the page's types cannot drift from what crosses: a text is string, a number
// number, a bool boolean, a named enum the union of its names, an optional `T | null`, a vector `T[]`
// and a struct with a visitor the object type of its members in the visitor's order.
//
//   TypeScriptTypes types;
//   types.declare<RateMode>("RateMode");         // export type RateMode = 'market' | 'fee' | 'rate';
//   types.declare<FeeExample>("FeeExample");     // export type FeeExample = { lead: string; … };
//   types.text();
//
// Every struct a member holds must be declared, under the name the page uses; an enum that is not is
// written out in place.
#pragma once

#include "base/fields.h"
#include "base/named_enum.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace cambrel::tools {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

class TypeScriptTypes {
 public:
  // `extraMembers` are lines the page's own code adds to each value, written after the visitor's.
  template <class T>
    requires(HasFields<T> || NamedEnum<T>)
  void declare(std::string name, std::vector<std::string> extraMembers = {}) {
    if (!names_.emplace(std::type_index(typeid(T)), name).second) throw std::logic_error(name + " is declared twice");
    declarations_.push_back([this, name, extraMembers] {
      if constexpr (NamedEnum<T>) {
        return "export type " + name + " = " + unionOf<T>() + ";\n";
      } else {
        // An object type rather than an interface, so that it also fits where any record of its
        // member types is expected (a style attribute).
        std::string out = "export type " + name + " = {\n";
        fields(T{}, [&](const char* member, const auto& value) {
          out += "  " + std::string(member) + ": " + typeOf<std::remove_cvref_t<decltype(value)>>() + ";\n";
        });
        for (const std::string& line : extraMembers) out += "  " + line + "\n";
        return out + "};\n";
      }
    });
  }

  // The declarations in the order they were made, a blank line between two.
  std::string text() const {
    std::string out;
    for (const auto& declaration : declarations_) out += (out.empty() ? "" : "\n") + declaration();
    return out;
  }

 private:
  template <class T>
  std::string typeOf() const {
    if constexpr (std::is_same_v<T, bool>) {
      return "boolean";
    } else if constexpr (NamedEnum<T>) {
      const auto name = names_.find(std::type_index(typeid(T)));
      return name != names_.end() ? name->second : unionOf<T>();
    } else if constexpr (IsOptional<T>::value) {
      return typeOf<typename T::value_type>() + " | null";
    } else if constexpr (IsVector<T>::value) {
      const std::string item = typeOf<typename T::value_type>();
      return (item.find(' ') != std::string::npos ? "(" + item + ")" : item) + "[]";
    } else if constexpr (HasFields<T>) {
      const auto name = names_.find(std::type_index(typeid(T)));
      if (name == names_.end()) throw std::logic_error(std::string("no TypeScript name for ") + typeid(T).name());
      return name->second;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return "string";
    } else {
      static_assert(std::is_arithmetic_v<T>, "a member of a kind the page's values do not have");
      return "number";
    }
  }

  template <NamedEnum E>
  static std::string unionOf() {
    std::string out;
    for (const auto& name : enumNames(E{})) out += (out.empty() ? "'" : " | '") + std::string(name) + "'";
    return out;
  }

  std::map<std::type_index, std::string> names_;
  std::vector<std::function<std::string()>> declarations_;
};

}  // namespace cambrel::tools
