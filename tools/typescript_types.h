// TypeScript declarations of the values web/js_values.h makes, read from the same `fields` and
// `keyedFields` visitors and enum names (base/fields.h, base/named_enum.h), so that the page's types
// cannot drift from what crosses: a text is string, a number number, a bool boolean, a named enum the
// union of its names, an optional `T | null` (an omittable member `name?: T`), a vector `T[]`, a
// struct with a visitor the object type of its members in the visitor's order, and a map with a
// keyed visitor `Record<string, T>`.
//
//   TypeScriptTypes types;
//   types.declare<RateMode>("RateMode");         // export type RateMode = 'market' | 'fee' | 'rate';
//   types.declare<FeeExample>("FeeExample");     // export type FeeExample = { lead: string; … };
//   types.declareMap("RatesMap", RatesMap({{"USD", 1.0}}), Look::Frozen);
//                                                // export type RatesMap = Readonly<Record<string, number>>;
//   types.text();
//
// Every struct and map a member holds must be declared, under the name the page uses; an enum that is
// not is written out in place.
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

template <class T>
struct OmittedValue {
  using type = void;
};
template <class T>
struct OmittedValue<OmittedWhenEmpty<T>> {
  using type = T;
};

// Frozen: the page receives the value frozen, so its members are readonly.
enum class Look { Plain, Frozen };

class TypeScriptTypes {
 public:
  // `extraMembers` are lines the page's own code adds to each value, written after the visitor's.
  template <class T>
    requires(HasFields<T> || NamedEnum<T>)
  void declare(std::string name, Look look = Look::Plain, std::vector<std::string> extraMembers = {}) {
    claim<T>(name);
    declarations_.push_back([this, name, look, extraMembers] {
      if constexpr (NamedEnum<T>) {
        return "export type " + name + " = " + unionOf<T>() + ";\n";
      } else {
        // An object type rather than an interface, so that it also fits where any record of its
        // member types is expected (a style attribute).
        std::string out = "export type " + name + " = {\n";
        const std::string lead = look == Look::Frozen ? "  readonly " : "  ";
        fields(T{}, [&](const char* member, const auto& value) {
          using V = std::remove_cvref_t<decltype(value)>;
          if constexpr (IsOmittedWhenEmpty<V>::value) {
            out += lead + member + "?: " + typeOf<typename OmittedValue<V>::type>() + ";\n";
          } else {
            out += lead + member + ": " + typeOf<V>() + ";\n";
          }
        });
        for (const std::string& line : extraMembers) out += "  " + line + "\n";
        return out + "};\n";
      }
    });
  }

    // A map's entries give the type of its values, so `sample` must hold one.
  template <HasKeyedFields T>
  void declareMap(std::string name, T sample, Look look = Look::Plain) {
    claim<T>(name);
    declarations_.push_back([this, name, sample = std::move(sample), look] {
      std::string value;
      keyedFields(sample, [&](const std::string&, const auto& v) { value = typeOf<std::remove_cvref_t<decltype(v)>>(); });
      if (value.empty()) throw std::logic_error("the sample of " + name + " has no entry");
      const std::string record = "Record<string, " + value + ">";
      return "export type " + name + " = " + (look == Look::Frozen ? "Readonly<" + record + ">" : record) + ";\n";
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
    } else if constexpr (HasFields<T> || HasKeyedFields<T>) {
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

  template <class T>
  void claim(const std::string& name) {
    if (!names_.emplace(std::type_index(typeid(T)), name).second) throw std::logic_error(name + " is declared twice");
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
