// What a face the core shows the page is declared with (state/sheets_face.h, state/past_days_face.h):
// for each method of a class, an entry with its name on createStore()'s face, its name in the
// module, its parameters' names and the page's defaults, visited beside the method itself, whose
// signature gives the parameters' kinds and what it returns. web/face_binding.h binds such a list
// with embind; tools/view_types.cpp writes its JavaScript wrappers and TypeScript types.
#pragma once

#include <optional>
#include <type_traits>

namespace cambrel {

// A value that is either there or undefined on the page, which keeps null for a value of its own.
template <class T>
struct OrUndefined {
  std::optional<T> value;
};

template <auto Method>
struct FaceMethod {};

struct FaceParameter {
  const char* name = nullptr;
  const char* fallback = nullptr;  // the page's default, a JavaScript expression, or none
};

struct FaceEntry {
  const char* name;     // on createStore()'s face
  const char* binding;  // the module's name of the method
  FaceParameter parameters[2] = {};  // as many as the method takes
  const char* doc = "";  // the comment of the page's type, or ""
};

// A method's signature, for the bindings and the page's types.
template <class F>
struct FaceSignature;
template <class C, class R, class... P>
struct FaceSignature<R (C::*)(P...)> {
  using Result = std::remove_cvref_t<R>;
  template <template <class...> class List>
  using Parameters = List<std::remove_cvref_t<P>...>;
};
template <class C, class R, class... P>
struct FaceSignature<R (C::*)(P...) const> : FaceSignature<R (C::*)(P...)> {};

}  // namespace cambrel
