#include "web/screen_crossing.h"

#include "web/js_values.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <utility>

// [row, ..., row, status]: 0 keeps the last object, an object replaces the members it holds.
// Objects live on from one model to the next, so all of them are frozen.
EM_JS(emscripten::EM_VAL, cambrel_make_screen_patcher, (), {
  const freeze = Object.freeze;
  const frozenRow = (row) => {
    freeze(row.valueSize);
    return freeze(row);
  };
  return Emval.toHandle(function (last, text) {
    const patch = JSON.parse(text);
    if (!Array.isArray(patch)) {
      patch.rows.forEach(frozenRow);
      freeze(patch.rows);
      freeze(patch.status);
      return freeze(patch);
    }
    const rows = last.rows.map((row, i) => (patch[i] === 0 ? row : frozenRow(Object.assign({}, row, patch[i]))));
    const status = patch[rows.length];
    return freeze({
      rows: freeze(rows),
      status: status === 0 ? last.status : freeze(Object.assign({}, last.status, status)),
      decimalLabel: last.decimalLabel,
    });
  });
});

namespace cambrel::web {
namespace {

bool sameShape(const MainScreenModel& a, const MainScreenModel& b) {
  if (a.decimalLabel != b.decimalLabel || a.rows.size() != b.rows.size()) return false;
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    if (a.rows[i].code != b.rows[i].code) return false;
  }
  return true;
}

// One element of the patch: 0 for the same object, else the members that differ.
template <class T>
void appendChange(JsonText& out, const T& now, const T& before) {
  if (now == before) {
    out.put('0');
  } else {
    appendChangedMembers(out, now, before);
  }
}

}  // namespace

emscripten::val ScreenCrossing::next(MainScreenModel model) {
  static const emscripten::val patcher = emscripten::val::take_ownership(cambrel_make_screen_patcher());
  JsonText out;
  const bool patched = !shownValue_.isUndefined() && sameShape(model, shown_);
  if (patched) {
    out.put('[');
    for (std::size_t i = 0; i < model.rows.size(); ++i) {
      appendChange(out, model.rows[i], shown_.rows[i]);
      out.put(',');
    }
    appendChange(out, model.status, shown_.status);
    out.put(']');
  } else {
    appendJson(out, model);
  }
  shownValue_ = patcher(shownValue_, std::move(out).take());
  shown_ = std::move(model);
  return shownValue_;
}

}  // namespace cambrel::web
