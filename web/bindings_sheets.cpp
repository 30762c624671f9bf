// The sheets' view models for the page: one SheetModels per store (picker sections, settings,
// history sheet) and a RateEditorForm per opening of the rate editor, both over the AppStore of a
// Store object. web/sheets.mjs puts them on createStore()'s face.
#include "rates/adjustments.h"
#include "state/history_sheet.h"
#include "state/picker.h"
#include "state/rate_editor.h"
#include "state/settings_model.h"
#include "web/js_values.h"
#include "web/store_access.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <optional>
#include <string>

namespace cambrel::web {
namespace {

using emscripten::val;

class SheetModels {
 public:
  explicit SheetModels(const val& storeHandle) : store_(appStoreOf(storeHandle)), picker_(store_.locale()) {}

  val picker(const std::string& query) { return jsValue(picker_.sections(*store_.getState(), query)); }

  val settings(double nowMs) { return jsValue(settingsModel(*store_.getState(), toMs(nowMs), store_.locale())); }

  val history(double nowMs) { return jsValue(historySheetModel(*store_.getState(), toMs(nowMs), store_.locale())); }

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
    if (const auto mode = enumFrom<RateMode>(name)) editor_.setMode(*mode);
  }
  void setFeeText(const std::string& text) { editor_.setFeeText(text); }
  void setRateText(const std::string& text) { editor_.setRateText(text); }
  void chooseQuickFee(int percent) { editor_.chooseQuickFee(percent); }
  void flip() { editor_.flip(); }
  void setComparison(const std::string& code) { editor_.setComparison(*store_.getState(), code); }
  bool save() { return editor_.save(store_); }
  val adjustment() { return editor_.canSave() ? jsValue(editor_.adjustment()) : val::undefined(); }

  val view() { return jsValue(editor_.view(*store_.getState(), store_.locale())); }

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
