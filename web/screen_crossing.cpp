#include "web/screen_crossing.h"

#include "web/js_values.h"
#include "web/text_crossing.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <utility>

// A whole model as JSON, or the changes to the last one as records joined by U+001F: "n" and the
// row count when it changed; "m", a row's index and the index of the last model's row of the same
// currency, which it starts as; "l", the index and JSON for a new look; "a", the index, value,
// expression and size step for a new amount; "s" and JSON for a new status line. Nothing changed is
// the last model itself. A row that changed is a new pair holding the part that did not; the parts
// themselves are never changed, so a row moved or left as it was keeps its very objects.
EM_JS(emscripten::EM_VAL, cambrel_make_screen_patcher, (), {
  const separator = String.fromCharCode(31);
  return Emval.toHandle(function (last, text) {
    if (text.charCodeAt(0) === 123) return JSON.parse(text);
    if (text === "") return last;
    let rows = last.rows;
    let status = last.status;
    const parts = text.split(separator);
    for (let k = 0; k < parts.length; ) {
      const kind = parts[k];
      if (kind === "s") {
        status = JSON.parse(parts[k + 1]);
        k += 2;
        continue;
      }
      if (rows === last.rows) rows = rows.slice();
      const place = Number(parts[k + 1]);
      if (kind === "n") {
        rows.length = place;
        k += 2;
      } else if (kind === "m") {
        rows[place] = last.rows[Number(parts[k + 2])];
        k += 3;
      } else if (kind === "l") {
        const row = rows[place];
        rows[place] = { look: JSON.parse(parts[k + 2]), amount: row === undefined ? null : row.amount };
        k += 3;
      } else {
        rows[place] = { look: rows[place].look, amount: { value: parts[k + 2], expression: parts[k + 3], valueSize: Number(parts[k + 4]) } };
        k += 5;
      }
    }
    return { rows, status, decimalLabel: last.decimalLabel };
  });
});

namespace cambrel::web {
namespace {

constexpr char kSeparator = '\x1f';

// The last model's row of the same currency as `now`'s row at `place`: where it was, most often.
std::optional<std::size_t> placeBefore(const MainScreenModel& before, const MainScreenModel& now, std::size_t place) {
  const std::string& code = now.rows[place].look.code;
  if (place < before.rows.size() && before.rows[place].look.code == code) return place;
  for (std::size_t i = 0; i < before.rows.size(); ++i) {
    if (before.rows[i].look.code == code) return i;
  }
  return std::nullopt;
}

class Patch {
 public:
  // False once a text held the separator: then the model must cross whole.
  bool ok() const { return ok_; }
  std::string take() && { return std::move(out_).take(); }

  void count(std::size_t rows) {
    start('n');
    out_.put(std::to_string(rows));
  }
  void move(std::size_t place, std::size_t from) {
    start('m');
    out_.put(std::to_string(place));
    out_.put(kSeparator);
    out_.put(std::to_string(from));
  }
  void amount(std::size_t place, const RowAmount& now) {
    start('a');
    out_.put(std::to_string(place));
    text(now.value);
    text(now.expression);
    out_.put(kSeparator);
    out_.put(std::to_string(now.valueSize));
  }
  void look(std::size_t place, const RowLook& now) {
    start('l');
    out_.put(std::to_string(place));
    out_.put(kSeparator);
    appendJson(out_, now);
  }
  // JSON writes a control character as an escape, so it never holds the separator.
  void status(const StatusLineModel& now) {
    start('s');
    appendJson(out_, now);
  }

 private:
  void start(char kind) {
    if (out_.size() > 0) out_.put(kSeparator);
    out_.put(kind);
    out_.put(kSeparator);
  }
  void text(std::string_view value) {
    if (value.find(kSeparator) != std::string_view::npos) ok_ = false;
    out_.put(kSeparator);
    out_.put(value);
  }

  JsonText out_;
  bool ok_ = true;
};

}  // namespace

emscripten::val ScreenCrossing::cross() {
  const MainScreenModel& model = next_;
  static const emscripten::val patcher = emscripten::val::take_ownership(cambrel_make_screen_patcher());
  std::string text;
  bool patched = false;
  if (!shownValue_.isUndefined() && model.decimalLabel == shown_.decimalLabel) {
    Patch patch;
    if (model.rows.size() != shown_.rows.size()) patch.count(model.rows.size());
    for (std::size_t i = 0; i < model.rows.size(); ++i) {
      const CurrencyRowModel& now = model.rows[i];
      const std::optional<std::size_t> from = placeBefore(shown_, model, i);
      if (!from) {
        patch.look(i, now.look);
        patch.amount(i, now.amount);
        continue;
      }
      const CurrencyRowModel& before = shown_.rows[*from];
      if (*from != i) patch.move(i, *from);
      if (now.look != before.look) patch.look(i, now.look);
      if (now.amount != before.amount) patch.amount(i, now.amount);
    }
    if (model.status != shown_.status) patch.status(model.status);
    patched = patch.ok();
    if (patched) text = std::move(patch).take();
  }
  if (!patched) text = jsonText(model);
  shownValue_ = callJs(patcher, shownValue_, jsText(text));
  std::swap(shown_, next_);
  return shownValue_;
}

}  // namespace cambrel::web
