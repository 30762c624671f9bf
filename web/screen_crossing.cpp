#include "web/screen_crossing.h"

#include "web/js_values.h"
#include "web/text_crossing.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <array>
#include <type_traits>
#include <utility>

// A whole model as JSON, or the changes to the last one as "place␟member␟value" triples joined by
// U+001F, the place a row's index or the row count for the status line, the value "s" and a text or
// else JSON. Rows and status lines that did not change are the last model's objects, changed ones are
// copied member by member (web/view-copies.js) before the change; values decoded from JSON (the text
// sizes) are shared among rows and so frozen. Freezing every row would cost a third of the crossing.
EM_JS(emscripten::EM_VAL, cambrel_make_screen_patcher, (), {
  const separator = String.fromCharCode(31);
  const deepFrozen = (value) => {
    if (value !== null && typeof value === "object") {
      for (const name in value) deepFrozen(value[name]);
      Object.freeze(value);
    }
    return value;
  };
  const known = new Map();
  const decoded = (text) => {
    if (text.charCodeAt(0) === 115) return text.slice(1);
    let value = known.get(text);
    if (value === undefined) {
      if (known.size >= 64) known.clear();
      value = deepFrozen(JSON.parse(text));
      known.set(text, value);
    }
    return value;
  };
  return Emval.toHandle(function (last, text) {
    if (text.charCodeAt(0) === 123) return JSON.parse(text);
    const rows = last.rows.slice();
    let status = last.status;
    if (text !== "") {
      const parts = text.split(separator);
      for (let k = 0; k < parts.length; k += 3) {
        const place = Number(parts[k]);
        const value = decoded(parts[k + 2]);
        if (place === rows.length) {
          if (status === last.status) status = cambrelCopyStatusLine(status);
          status[parts[k + 1]] = value;
        } else {
          if (rows[place] === last.rows[place]) rows[place] = cambrelCopyCurrencyRow(rows[place]);
          rows[place][parts[k + 1]] = value;
        }
      }
    }
    return { rows, status, decimalLabel: last.decimalLabel };
  });
});

namespace cambrel::web {
namespace {

constexpr char kSeparator = '\x1f';

bool sameShape(const MainScreenModel& a, const MainScreenModel& b) {
  return a.decimalLabel == b.decimalLabel && a.rows.size() == b.rows.size();
}

class Patch {
 public:
  // False once a text held the separator: then the model must cross whole.
  bool ok() const { return ok_; }
  std::string take() && { return std::move(out_).take(); }

  // The members of `now` that differ from those of `before` (compared with ==), for a struct whose
  // visitor passes every member as it is.
  template <HasFields T>
  void changes(std::size_t place, const T& now, const T& before) {
    if (now == before) return;
    std::array<const void*, 32> previous{};
    std::size_t count = 0;
    fields(before, [&](const char*, const auto& member) {
      static_assert(!IsOmittedWhenEmpty<std::decay_t<decltype(member)>>::value &&
                    !IsNotSaved<std::decay_t<decltype(member)>>::value);
      previous.at(count++) = &member;
    });
    std::size_t at = 0;
    fields(now, [&](const char* name, const auto& member) {
      const auto& old = *static_cast<const std::decay_t<decltype(member)>*>(previous[at++]);
      if (member == old) return;
      if (!first_) out_.put(kSeparator);
      first_ = false;
      out_.put(std::to_string(place));
      out_.put(kSeparator);
      out_.put(name);
      out_.put(kSeparator);
      value(member);
    });
  }

 private:
  void value(std::string_view text) {
    if (text.find(kSeparator) != std::string_view::npos) ok_ = false;
    out_.put('s');
    out_.put(text);
  }
  void value(const std::string& text) { value(std::string_view(text)); }
  template <class T>
  void value(const std::optional<T>& member) {
    if (member) {
      value(*member);
    } else {
      out_.put("null");
    }
  }
  // JSON writes a control character as an escape, so it never holds the separator.
  template <class T>
  void value(const T& member) {
    appendJson(out_, member);
  }

  JsonText out_;
  bool first_ = true;
  bool ok_ = true;
};

}  // namespace

emscripten::val ScreenCrossing::cross() {
  const MainScreenModel& model = next_;
  static const emscripten::val patcher = emscripten::val::take_ownership(cambrel_make_screen_patcher());
  std::string text;
  bool patched = false;
  if (!shownValue_.isUndefined() && sameShape(model, shown_)) {
    Patch patch;
    for (std::size_t i = 0; i < model.rows.size(); ++i) patch.changes(i, model.rows[i], shown_.rows[i]);
    patch.changes(model.rows.size(), model.status, shown_.status);
    patched = patch.ok();
    if (patched) text = std::move(patch).take();
  }
  if (!patched) text = jsonText(model);
  shownValue_ = callJs(patcher, shownValue_, jsText(text));
  std::swap(shown_, next_);
  return shownValue_;
}

}  // namespace cambrel::web
