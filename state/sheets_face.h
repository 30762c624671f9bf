// The sheets' face to the page, declared once, here: SheetModels (one per store: picker sections,
// settings, the history sheet) and RateEditorForm (one per opening of the rate editor), and for each
// method its name on createStore()'s face, its name in the module, its parameters' names and
// defaults. The parameters' kinds and the value a method returns come from its C++ signature.
// web/bindings_sheets.cpp binds the methods from these lists; tools/view_types.cpp writes their
// JavaScript wrappers (web/sheets-face.mjs) and their types (web/sheets-face.d.ts) from the same.
//
//   visitSheetModels([](auto method, const FaceEntry& entry) { ... });  // method: FaceMethod<&SheetModels::picker>
#pragma once

#include "rates/adjustments.h"
#include "state/app_store.h"
#include "state/face_declaration.h"
#include "state/history_sheet.h"
#include "state/picker.h"
#include "state/rate_editor.h"
#include "state/settings_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel {

class SheetModels {
 public:
  explicit SheetModels(AppStore& store) : store_(store), picker_(store.locale()) {}

  std::vector<PickerSection> picker(std::string_view query) { return picker_.sections(*store_.getState(), query); }
  SettingsModel settings(std::int64_t nowMs) { return settingsModel(*store_.getState(), nowMs, store_.locale()); }
  HistorySheetModel history(std::int64_t nowMs) { return historySheetModel(*store_.getState(), nowMs, store_.locale()); }

 private:
  AppStore& store_;
  PickerModeler picker_;
};

// The form lives while the sheet is open; every view reads the store's state of that moment.
class RateEditorForm {
 public:
  RateEditorForm(AppStore& store, std::string code) : store_(store), editor_(*store.getState(), std::move(code)) {}

  void setMode(RateMode mode) { editor_.setMode(mode); }
  void setFeeText(std::string_view text) { editor_.setFeeText(std::string(text)); }
  void setRateText(std::string_view text) { editor_.setRateText(std::string(text)); }
  void chooseQuickFee(int percent) { editor_.chooseQuickFee(percent); }
  void flip() { editor_.flip(); }
  void setComparison(std::string_view code) { editor_.setComparison(*store_.getState(), std::string(code)); }
  bool save() { return editor_.save(store_); }
  OrUndefined<std::optional<Adjustment>> adjustment() {
    if (!editor_.canSave()) return {};
    return {editor_.adjustment()};
  }
  RateEditorView view() { return editor_.view(*store_.getState(), store_.locale()); }

 private:
  AppStore& store_;
  RateEditor editor_;
};

template <class Visit>
void visitSheetModels(Visit&& visit) {
  visit(FaceMethod<&SheetModels::picker>{}, {"pickerSections", "picker", {{"query", "''"}}});
  visit(FaceMethod<&SheetModels::settings>{}, {"settingsSheet", "settings", {{"nowMs", "Date.now()"}}});
  visit(FaceMethod<&SheetModels::history>{}, {"historySheet", "history", {{"nowMs", "Date.now()"}}});
}

// After the form is closed every method gives its nothing: no view (null), no save (false).
// A mode name other than "market", "fee" and "rate" changes nothing.
template <class Visit>
void visitRateEditorForm(Visit&& visit) {
  visit(FaceMethod<&RateEditorForm::view>{}, {"view", "view", {}, "Against the store's state now; null after close()."});
  visit(FaceMethod<&RateEditorForm::setMode>{}, {"setMode", "setMode", {{"mode"}}});
  visit(FaceMethod<&RateEditorForm::setFeeText>{}, {"setFeeText", "setFeeText", {{"text"}}});
  visit(FaceMethod<&RateEditorForm::setRateText>{}, {"setRateText", "setRateText", {{"text"}}});
  visit(FaceMethod<&RateEditorForm::chooseQuickFee>{}, {"chooseQuickFee", "chooseQuickFee", {{"percent"}}});
  visit(FaceMethod<&RateEditorForm::flip>{}, {"flip", "flip", {}, "\"Enter it the other way round\"."});
  visit(FaceMethod<&RateEditorForm::setComparison>{}, {"setComparison", "setComparison", {{"code"}}});
  visit(FaceMethod<&RateEditorForm::adjustment>{},
        {"adjustment", "adjustment", {}, "What save would store (null: the market rate); undefined while it cannot save."});
  visit(FaceMethod<&RateEditorForm::save>{},
        {"save", "save", {}, "setAdjustment with the form's record; false, and nothing stored, while it cannot save."});
}

}  // namespace cambrel
