#include "web/state_snapshots.h"

#include "web/js_values.h"
#include "web/text_crossing.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <type_traits>

// A record's object: the last one's members with those of the JSON text over them (or those alone
// when there is no last one), each [n] in it being the nth shared object; frozen.
EM_JS(emscripten::EM_VAL, cambrel_make_snapshot_maker, (), {
  return Emval.toHandle(function (last, text, ...shared) {
    const changed = JSON.parse(text);
    for (const name in changed) {
      if (Array.isArray(changed[name])) changed[name] = shared[changed[name][0]];
    }
    if (last === undefined) return Object.freeze(changed);
    const next = cambrelCopyAppState(last);
    for (const name in changed) next[name] = changed[name];
    return Object.freeze(next);
  });
});

namespace cambrel::web {
namespace {

using emscripten::val;

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Freezes `value` and every object and array it holds.
val deepFrozen(val value) {
  if (value.isNull() || value.typeOf().as<std::string>() != "object") return value;
  const val members = val::global("Object").call<val>("values", value);
  const int count = members["length"].as<int>();
  for (int i = 0; i < count; ++i) deepFrozen(members[i]);
  val::global("Object").call<void>("freeze", value);
  return value;
}

}  // namespace

template <class T>
val StateSnapshots::member(const std::shared_ptr<const T>& field) {
  Converted<T>& converted = std::get<Converted<T>>(shared_);
  if (!converted.key || converted.key != field) {
    converted.value = deepFrozen(jsValue(*field));
    converted.key = field;
  }
  return converted.value;
}

// One crossing per record: the members that differ from the last record made (all of them for the
// first), the small ones as JSON and each shared one written as [its place] among the shared objects
// that go beside the text.
val StateSnapshots::of(const StatePtr& state) {
  for (const Snapshot& kept : kept_) {
    if (kept.state == state) return kept.value;
  }
  static const val make = val::take_ownership(cambrel_make_snapshot_maker());
  const Snapshot& last = kept_[(next_ + kept_.size() - 1) % kept_.size()];
  std::array<const void*, 32> before{};
  std::size_t members = 0;
  if (last.state) presentFields(*last.state, [&](const char*, const auto& m) { before.at(members++) = &m; });
  static_assert(std::tuple_size_v<decltype(shared_)> == 4);
  std::array<val, 4> shared{val::undefined(), val::undefined(), val::undefined(), val::undefined()};
  std::size_t count = 0;
  std::size_t at = 0;
  JsonText text;
  appendObject(text, [&](const auto& f) {
    presentFields(*state, [&](const char* name, const auto& m) {
      using M = std::decay_t<decltype(m)>;
      const M* old = last.state ? static_cast<const M*>(before[at]) : nullptr;
      ++at;
      if (old != nullptr && *old == m) return;
      if constexpr (IsSharedPtr<M>::value) {
        shared.at(count) = member(m);
        f(name, std::vector<int>{static_cast<int>(count++)});
      } else {
        // An array here would be taken for a shared member's place.
        static_assert(!IsVector<M>::value && !HasFields<M> && !HasKeyedFields<M>);
        f(name, m);
      }
    });
  });
  val out = callJs(make, last.value, jsText(std::move(text).take()), shared[0], shared[1], shared[2], shared[3]);
  kept_[next_] = Snapshot{state, out};
  next_ = (next_ + 1) % kept_.size();
  return out;
}

}  // namespace cambrel::web
