// What every writer of a struct's members shares. A struct declares its members once, in a
// `fields(const T&, F&&)` visitor beside it that calls f(name, member) in the order they are written;
// a map declares its entries in a `keyedFields(const M&, F&&)` visitor that calls f(key, value). The
// page's values (web/js_values.h), JSON (rates/json_writer.h) and the saved record all follow them.
//
// A member that a record leaves out when it has no value, rather than writing null, is passed as
// omittedWhenEmpty(optional); presentFields visits the members as a writer sees them:
//
//   template <class F>
//   void fields(const Doc& d, F&& f) { f("base", d.base), f("source", omittedWhenEmpty(d.source)); }
//   presentFields(Doc{"USD", std::nullopt}, f);   // f("base", "USD") only
//   presentFields(Doc{"USD", "ECB"}, f);          // f("base", "USD"), f("source", "ECB")
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace cambrel {

template <class T>
struct OmittedWhenEmpty {
  const std::optional<T>& value;
};

template <class T>
OmittedWhenEmpty<T> omittedWhenEmpty(const std::optional<T>& value) {
  return {value};
}

// A member the page sees that the saved record leaves out, passed as notSaved(member); presentFields
// passes it as its value and savedFields skips it.
template <class T>
struct NotSaved {
  const T& value;
};

template <class T>
NotSaved<T> notSaved(const T& value) {
  return {value};
}

// Takes any member; only there to ask whether a type has a visitor.
struct AnyMember {
  template <class V>
  void operator()(const char*, const V&) const {}
};
struct AnyEntry {
  template <class V>
  void operator()(const std::string&, const V&) const {}
};

template <class T>
concept HasFields = requires(const T& value) { fields(value, AnyMember{}); };
template <class T>
concept HasKeyedFields = requires(const T& value) { keyedFields(value, AnyEntry{}); };

template <class T>
struct IsOmittedWhenEmpty : std::false_type {};
template <class T>
struct IsOmittedWhenEmpty<OmittedWhenEmpty<T>> : std::true_type {};
template <class T>
struct IsNotSaved : std::false_type {};
template <class T>
struct IsNotSaved<NotSaved<T>> : std::true_type {};

// fields() with the empty omittable members left out and the others passed as their value; `kSaved`
// also leaves out the members the saved record does not hold.
template <bool kSaved, HasFields T, class F>
void visitFields(const T& value, F&& f) {
  fields(value, [&](const char* name, const auto& member) {
    using M = std::decay_t<decltype(member)>;
    if constexpr (IsOmittedWhenEmpty<M>::value) {
      if (member.value) f(name, *member.value);
    } else if constexpr (IsNotSaved<M>::value) {
      if constexpr (!kSaved) f(name, member.value);
    } else {
      f(name, member);
    }
  });
}

// The members as the page sees them.
template <HasFields T, class F>
void presentFields(const T& value, F&& f) {
  visitFields<false>(value, std::forward<F>(f));
}

// presentFields as the saved record sees them: without the members it leaves out.
template <HasFields T, class F>
void savedFields(const T& value, F&& f) {
  visitFields<true>(value, std::forward<F>(f));
}

}  // namespace cambrel
