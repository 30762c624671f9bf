// Binds the methods of a declared face (state/sheets_face.h, state/past_days_face.h) with embind: each
// parameter crosses as embind carries it and is given to the method as its signature asks, and the
// value it returns crosses as web/js_values.h makes it.
#pragma once

#include "state/face_declaration.h"
#include "web/js_values.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace cambrel::web {

template <class T>
emscripten::val jsValue(const OrUndefined<T>& value) {
  return value.value ? jsValue(*value.value) : emscripten::val::undefined();
}

// What a parameter is as it crosses, and what the method is given. A name an enum lacks or a
// negative place is not accepted, and then the call changes nothing and gives none.
template <class P>
struct FromPage {
  using Crossing = P;
  static bool accepts(P) { return true; }
  static P take(P value) { return value; }
};
template <>
struct FromPage<std::string_view> {
  using Crossing = const std::string&;
  static bool accepts(const std::string&) { return true; }
  static std::string_view take(const std::string& text) { return text; }
};
template <>
struct FromPage<std::int64_t> {
  using Crossing = double;
  static bool accepts(double) { return true; }
  static std::int64_t take(double ms) { return toMs(ms); }
};
template <>
struct FromPage<std::size_t> {
  using Crossing = int;
  static bool accepts(int place) { return place >= 0; }
  static std::size_t take(int place) { return static_cast<std::size_t>(place); }
};
template <NamedEnum E>
struct FromPage<E> {
  using Crossing = const std::string&;
  static bool accepts(const std::string& name) { return enumFrom<E>(name).has_value(); }
  static E take(const std::string& name) { return *enumFrom<E>(name); }
};

template <class Self, class C, class R, auto Method, class... P>
struct BoundMethod {
  // The declaring class itself, or the object a class made for the page holds it as (face()).
  static C& faceOf(Self& self) {
    if constexpr (std::is_base_of_v<std::remove_const_t<C>, Self>) return self;
    else return self.face();
  }

  static auto call(Self& self, typename FromPage<std::remove_cvref_t<P>>::Crossing... args) {
    const bool all = (true && ... && FromPage<std::remove_cvref_t<P>>::accepts(args));
    const auto run = [&] { return (faceOf(self).*Method)(FromPage<std::remove_cvref_t<P>>::take(args)...); };
    if constexpr (std::is_void_v<R>) {
      if (all) run();
    } else if constexpr (std::is_same_v<R, bool>) {
      return all && run();
    } else {
      return all ? jsValue(run()) : emscripten::val::null();
    }
  }
};

template <class Self, auto Method, class F = decltype(Method)>
struct Bound;
template <class Self, auto Method, class C, class R, class... P>
struct Bound<Self, Method, R (C::*)(P...)> : BoundMethod<Self, C, R, Method, P...> {};
template <class Self, auto Method, class C, class R, class... P>
struct Bound<Self, Method, R (C::*)(P...) const> : BoundMethod<Self, const C, R, Method, P...> {};

// Registers a declared face's methods on embind's class of Self: the declaring class, or one whose
// face() is an object of it.
template <class Self>
struct FaceBinder {
  emscripten::class_<Self>& cls;
  template <auto Method>
  void operator()(FaceMethod<Method>, const FaceEntry& entry) const {
    cls.function(entry.binding, &Bound<Self, Method>::call);
  }
};

}  // namespace cambrel::web
