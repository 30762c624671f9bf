// The sheets' view models for the page, bound from their declaration (state/sheets_face.h): one
// SheetModels per store and a RateEditorForm per opening of the rate editor, both over the AppStore
// of a Store object. web/sheets.mjs puts them on createStore()'s face.
#include "state/sheets_face.h"
#include "web/js_values.h"
#include "web/store_access.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace cambrel::web {
namespace {

using emscripten::val;
using web::jsValue;

template <class T>
val jsValue(const OrUndefined<T>& value) {
  return value.value ? web::jsValue(*value.value) : val::undefined();
}

// What a parameter is as it crosses, and what the method is given. A name an enum lacks is not
// accepted, and then the call changes nothing.
template <class P>
struct FromPage {
  using Crossing = P;
  static bool accepts(P) { return true; }
  static P take(P value) { return value; }
};
template <>
struct FromPage<std::string_view> {
  using Crossing = std::string;
  static bool accepts(const std::string&) { return true; }
  static std::string_view take(const std::string& text) { return text; }
};
template <>
struct FromPage<std::int64_t> {
  using Crossing = double;
  static bool accepts(double) { return true; }
  static std::int64_t take(double ms) { return toMs(ms); }
};
template <NamedEnum E>
struct FromPage<E> {
  using Crossing = std::string;
  static bool accepts(const std::string& name) { return enumFrom<E>(name).has_value(); }
  static E take(const std::string& name) { return *enumFrom<E>(name); }
};

template <auto Method, class F = decltype(Method)>
struct Bound;
template <auto Method, class C, class R, class... P>
struct Bound<Method, R (C::*)(P...)> {
  static auto call(C& self, typename FromPage<std::remove_cvref_t<P>>::Crossing... args) {
    const bool all = (true && ... && FromPage<std::remove_cvref_t<P>>::accepts(args));
    const auto run = [&] { return (self.*Method)(FromPage<std::remove_cvref_t<P>>::take(args)...); };
    if constexpr (std::is_void_v<R>) {
      if (all) run();
    } else if constexpr (std::is_same_v<R, bool>) {
      return all && run();
    } else {
      return all ? jsValue(run()) : val::undefined();
    }
  }
};

template <class T>
struct Binder {
  emscripten::class_<T>& cls;
  template <auto Method>
  void operator()(FaceMethod<Method>, const FaceEntry& entry) const {
    cls.function(entry.binding, &Bound<Method>::call);
  }
};

SheetModels* makeSheetModels(const val& storeHandle) { return new SheetModels(appStoreOf(storeHandle)); }

RateEditorForm* makeRateEditorForm(const val& storeHandle, const std::string& code) {
  return new RateEditorForm(appStoreOf(storeHandle), code);
}

}  // namespace

EMSCRIPTEN_BINDINGS(cambrel_sheets) {
  auto sheets = emscripten::class_<SheetModels>("SheetModels");
  sheets.constructor(&makeSheetModels, emscripten::allow_raw_pointers());
  visitSheetModels(Binder<SheetModels>{sheets});
  auto form = emscripten::class_<RateEditorForm>("RateEditorForm");
  form.constructor(&makeRateEditorForm, emscripten::allow_raw_pointers());
  visitRateEditorForm(Binder<RateEditorForm>{form});
}

}  // namespace cambrel::web
