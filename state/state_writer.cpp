/*
 * Turns an AppState into the JSON text {"state":{...},"version":1}. Fields held by a shared_ptr to
 * const are serialised once per object: the writer keeps the text beside the pointer and splices
 * it in while the pointer stays the same. A changed value must therefore arrive as a new object,
 * not as an edit in place.
 */
#include "state/saved_record.h"

#include "base/fields.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace cambrel {
namespace {

template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<const T>> : std::true_type {};

template <class T, class Write>
const std::string& cached(std::shared_ptr<const void>& key, std::string& text, const std::shared_ptr<const T>& field,
                          Write write) {
  // The key shares ownership, so a cached object's address cannot be reused by a new one.
  if (key != field || text.empty()) {
    text.clear();
    JsonString out(text);
    write(out);
    key = field;
  }
  return text;
}

}  // namespace

std::string StateWriter::write(const AppState& state) {
  std::string text;
  text.reserve(lastSize_ + 64);
  JsonString out(text);
  out.put("{\"state\":");
  std::size_t shared = 0;
  appendObject(out, [&](const auto& f) {
    savedFields(state, [&](const char* name, const auto& member) {
      if constexpr (IsShared<std::decay_t<decltype(member)>>::value) {
        Fragment& fragment = shared_.at(shared++);
        f(name, RawJson{cached(fragment.key, fragment.text, member, [&](JsonString& to) { appendJson(to, *member); })});
      } else {
        f(name, member);
      }
    });
  });
  out.put(",\"version\":1}");
  lastSize_ = text.size();
  return text;
}

}  // namespace cambrel
