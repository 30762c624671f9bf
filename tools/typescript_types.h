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

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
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
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

// The member inside a wrapper the visitors pass (omittedWhenEmpty, notSaved).
template <class T>
struct Unwrapped {
  using type = void;
};
template <class T>
struct Unwrapped<OmittedWhenEmpty<T>> {
  using type = T;
};
template <class T>
struct Unwrapped<NotSaved<T>> {
  using type = T;
};

// Frozen: the page receives the value frozen, so its members and arrays are readonly.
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
        const bool frozen = look == Look::Frozen;
        fields(T{}, [&](const char* member, const auto& value) {
          using V = std::remove_cvref_t<decltype(value)>;
          if constexpr (IsOmittedWhenEmpty<V>::value) {
            out += lead + member + "?: " + typeOf<typename Unwrapped<V>::type>(frozen) + ";\n";
          } else {
            out += lead + member + ": " + typeOf<V>(frozen) + ";\n";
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

  // A struct whose visitor writes another set of members by case, as the union of its shapes: one
  // per value of its text member `tag` among `samples`, in their order, that member's type being
  // the value. A member that not every sample of a shape writes is optional, and a flag a shape only
  // ever writes as true has the type true.
  template <HasFields T>
  void declareShapes(std::string name, std::string tag, std::vector<T> samples, Look look = Look::Plain) {
    claim<T>(name);
    declarations_.push_back([this, name, tag, samples = std::move(samples), look] {
      struct Member {
        std::string name, type;
        int written = 0;
        bool alwaysTrue = true;
      };
      struct Shape {
        std::string tag;
        int samples = 0;
        std::vector<Member> members;
      };
      std::vector<Shape> shapes;
      for (const T& sample : samples) {
        std::vector<Member> seen;
        std::string value;
        fields(sample, [&](const char* member, const auto& v) {
          using V = std::remove_cvref_t<decltype(v)>;
          Member m{member, typeOf<V>(look == Look::Frozen)};
          if constexpr (std::is_same_v<V, bool>) m.alwaysTrue = v;
          if constexpr (std::is_convertible_v<const V&, std::string_view>) {
            if (m.name == tag) value = std::string(std::string_view(v));
          }
          seen.push_back(std::move(m));
        });
        if (value.empty()) throw std::logic_error("a sample of " + name + " writes no " + tag);
        auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.tag == value; });
        if (shape == shapes.end()) shape = shapes.insert(shapes.end(), Shape{value, 0, {}});
        ++shape->samples;
        auto at = shape->members.begin();
        for (Member& m : seen) {
          auto known = std::find_if(shape->members.begin(), shape->members.end(), [&](const Member& k) { return k.name == m.name; });
          if (known == shape->members.end()) known = shape->members.insert(at, std::move(m));
          ++known->written;
          known->alwaysTrue = known->alwaysTrue && m.alwaysTrue;
          at = known + 1;
        }
      }
      const std::string lead = look == Look::Frozen ? "readonly " : "";
      std::string out = "export type " + name + " =\n";
      for (const Shape& shape : shapes) {
        std::string members;
        for (const Member& m : shape.members) {
          const bool optional = m.written < shape.samples;
          const std::string type = m.name == tag ? "'" + shape.tag + "'" : m.type == "boolean" && m.alwaysTrue ? "true" : m.type;
          members += (members.empty() ? "" : "; ") + lead + m.name + (optional ? "?: " : ": ") + type;
        }
        out += "  | { " + members + " }\n";
      }
      out.back() = ';';
      return out + "\n";
    });
  }

  // A type the page's hand-written declarations name (a union the visitor writes by case), imported
  // from `from` wherever a declared member holds one.
  template <class T>
  void declareElsewhere(std::string name, std::string from) {
    claim<T>(name);
    imports_[from] += (imports_[from].empty() ? "" : ", ") + name;
  }

  // The page's type of a T, as a member holding one has it.
  template <class T>
  std::string typeOfValue() const {
    return typeOf<T>();
  }

  // The imports, then the declarations in the order they were made, a blank line between two.
  std::string text() const {
    std::string out;
    for (const auto& [from, names] : imports_) out += "import type { " + names + " } from '" + from + "';\n";
    for (const auto& declaration : declarations_) out += (out.empty() ? "" : "\n") + declaration();
    return out;
  }

 private:
  template <class T>
  std::string typeOf(bool frozen = false) const {
    if constexpr (IsShared<T>::value) {
      return typeOf<std::remove_const_t<typename T::element_type>>(frozen);
    } else if constexpr (IsNotSaved<T>::value) {
      return typeOf<typename Unwrapped<T>::type>(frozen);
    } else if constexpr (std::is_same_v<T, bool>) {
      return "boolean";
    } else if constexpr (NamedEnum<T>) {
      const auto name = names_.find(std::type_index(typeid(T)));
      return name != names_.end() ? name->second : unionOf<T>();
    } else if constexpr (IsOptional<T>::value) {
      return typeOf<typename T::value_type>() + " | null";
    } else if constexpr (IsVector<T>::value) {
      const std::string item = typeOf<typename T::value_type>();
      return (frozen ? "readonly " : "") + (item.find(' ') != std::string::npos ? "(" + item + ")" : item) + "[]";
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
  std::map<std::string, std::string> imports_;
  std::vector<std::function<std::string()>> declarations_;
};

}  // namespace cambrel::tools
