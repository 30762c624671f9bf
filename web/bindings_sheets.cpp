// The sheets' view models for the page: one SheetModels per store (picker sections, settings,
// history sheet) and a RateEditorForm per opening of the rate editor, both over the AppStore of a
// Store object. web/sheets.mjs puts them on createStore()'s face.
#include "rates/adjustments.h"
#include "state/history_sheet.h"
#include "state/picker.h"
#include "state/rate_editor.h"
#include "state/settings_model.h"
#include "web/store_access.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <optional>
#include <string>

namespace cambrel::web {
namespace {

using emscripten::val;

val textOrNull(const std::optional<std::string>& text) { return text ? val(*text) : val::null(); }

std::int64_t toMs(double ms) {
  if (!std::isfinite(ms) || std::abs(ms) > 8.64e15) return 0;
  return static_cast<std::int64_t>(ms);
}

template <class T>
val arrayOf(const std::vector<T>& items) {
  val out = val::array();
  for (const T& item : items) out.call<void>("push", val(item));
  return out;
}

val pickerRowValue(const PickerRow& row) {
  val out = val::object();
  out.set("code", row.code);
  out.set("name", row.name);
  out.set("flag", textOrNull(row.flag));
  out.set("listed", row.listed);
  out.set("disabled", row.disabled);
  return out;
}

val adjustmentValue(const std::optional<Adjustment>& adjustment) {
  if (!adjustment) return val::null();
  val out = val::object();
  switch (adjustment->kind) {
    case AdjustmentKind::Fee:
      out.set("kind", "fee");
      out.set("percent", adjustment->percent);
      break;
    case AdjustmentKind::Rate:
      out.set("kind", "rate");
      out.set("per", adjustment->per);
      out.set("value", adjustment->value);
      if (adjustment->flipped) out.set("flipped", true);
      break;
  }
  return out;
}

class SheetModels {
 public:
  explicit SheetModels(const val& storeHandle) : store_(appStoreOf(storeHandle)), picker_(store_.locale()) {}

  val picker(const std::string& query) {
    val out = val::array();
    for (const PickerSection& section : picker_.sections(*store_.getState(), query)) {
      val rows = val::array();
      for (const PickerRow& row : section.rows) rows.call<void>("push", pickerRowValue(row));
      val item = val::object();
      item.set("title", section.title);
      item.set("rows", rows);
      out.call<void>("push", item);
    }
    return out;
  }

  val settings(double nowMs) {
    const SettingsModel m = settingsModel(*store_.getState(), toMs(nowMs), store_.locale());
    val out = val::object();
    out.set("haptics", m.haptics);
    out.set("keepHistory", m.keepHistory);
    out.set("hapticsHint", m.hapticsHint);
    out.set("keepHistoryHint", m.keepHistoryHint);
    out.set("ratesText", m.ratesText);
    out.set("version", m.version);
    out.set("footerText", m.footerText);
    val site = val::object();
    site.set("name", m.site.name);
    site.set("productUrl", m.site.productUrl);
    site.set("privacyUrl", m.site.privacyUrl);
    site.set("contactUrl", m.site.contactUrl);
    out.set("site", site);
    return out;
  }

  val history(double nowMs) {
    const HistorySheetModel m = historySheetModel(*store_.getState(), toMs(nowMs), store_.locale());
    val sections = val::array();
    for (const HistorySectionModel& section : m.sections) {
      val items = val::array();
      for (const HistoryItemModel& item : section.items) {
        val value = val::object();
        value.set("id", item.id);
        value.set("index", static_cast<double>(item.index));
        value.set("expression", item.expression);
        value.set("amount", item.amount);
        value.set("time", item.time);
        value.set("others", item.others);
        items.call<void>("push", value);
      }
      val out = val::object();
      out.set("label", section.label);
      out.set("items", items);
      sections.call<void>("push", out);
    }
    val out = val::object();
    out.set("sections", sections);
    out.set("emptyText", m.emptyText);
    return out;
  }

 private:
  AppStore& store_;
  PickerModeler picker_;
};

// The form lives while the sheet is open; every view reads the store's state of that moment.
class RateEditorForm {
 public:
  RateEditorForm(const val& storeHandle, const std::string& code)
      : store_(appStoreOf(storeHandle)), editor_(*store_.getState(), code) {}

  // A name other than "market", "fee" and "rate" changes nothing.
  void setMode(const std::string& name) {
    if (const auto mode = rateModeFrom(name)) editor_.setMode(*mode);
  }
  void setFeeText(const std::string& text) { editor_.setFeeText(text); }
  void setRateText(const std::string& text) { editor_.setRateText(text); }
  void chooseQuickFee(int percent) { editor_.chooseQuickFee(percent); }
  void flip() { editor_.flip(); }
  void setComparison(const std::string& code) { editor_.setComparison(*store_.getState(), code); }
  bool save() { return editor_.save(store_); }
  val adjustment() { return editor_.canSave() ? adjustmentValue(editor_.adjustment()) : val::undefined(); }

  val view() {
    const RateEditorView v = editor_.view(*store_.getState(), store_.locale());
    val out = val::object();
    out.set("code", v.code);
    out.set("flag", textOrNull(v.flag));
    out.set("label", v.label);
    out.set("per", v.per);
    out.set("choices", arrayOf(v.choices));
    out.set("marketRate", v.marketRate);
    val modes = val::array();
    for (const RateModeChoice& choice : v.modes) {
      val item = val::object();
      item.set("mode", std::string(rateModeName(choice.mode)));
      item.set("label", choice.label);
      item.set("checked", choice.checked);
      modes.call<void>("push", item);
    }
    out.set("modes", modes);
    out.set("mode", std::string(rateModeName(v.mode)));
    out.set("marketNote", v.marketNote);
    out.set("feeText", v.feeText);
    val quick = val::array();
    for (const QuickFeeChoice& fee : v.quickFees) {
      val item = val::object();
      item.set("percent", fee.percent);
      item.set("selected", fee.selected);
      quick.call<void>("push", item);
    }
    out.set("quickFees", quick);
    out.set("feeValid", v.feeValid);
    out.set("feeExplanation", v.feeExplanation);
    if (v.feeExample) {
      val example = val::object();
      example.set("lead", v.feeExample->lead);
      example.set("value", v.feeExample->value);
      example.set("unit", v.feeExample->unit);
      out.set("feeExample", example);
    } else {
      out.set("feeExample", val::null());
    }
    out.set("rateText", v.rateText);
    out.set("rateValid", v.rateValid);
    out.set("flipped", v.flipped);
    out.set("rateFrom", v.rateFrom);
    out.set("rateTo", v.rateTo);
    out.set("rateInputLabel", v.rateInputLabel);
    out.set("rateNote", v.rateNote);
    out.set("canSave", v.canSave);
    out.set("saveText", v.saveText);
    return out;
  }

 private:
  AppStore& store_;
  RateEditor editor_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(cambrel_sheets) {
  emscripten::class_<SheetModels>("SheetModels")
      .constructor<const val&>()
      .function("picker", &SheetModels::picker)
      .function("settings", &SheetModels::settings)
      .function("history", &SheetModels::history);
  emscripten::class_<RateEditorForm>("RateEditorForm")
      .constructor<const val&, const std::string&>()
      .function("setMode", &RateEditorForm::setMode)
      .function("setFeeText", &RateEditorForm::setFeeText)
      .function("setRateText", &RateEditorForm::setRateText)
      .function("chooseQuickFee", &RateEditorForm::chooseQuickFee)
      .function("flip", &RateEditorForm::flip)
      .function("setComparison", &RateEditorForm::setComparison)
      .function("save", &RateEditorForm::save)
      .function("adjustment", &RateEditorForm::adjustment)
      .function("view", &RateEditorForm::view);
}

}  // namespace cambrel::web
