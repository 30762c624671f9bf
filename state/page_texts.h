// The texts of the main screen and the chrome around the sheets that depend on nothing in the state:
// the header's and rows' button names, the keypad's handle, the status line's buttons, the update
// banner, a sheet's back and close buttons, the currency picker's title, field and empty result; and
// the toasts of copying and pasting.
// Texts made from the state come with the view model that shows them; the page holds none of either.
// A text with a blank names it in braces ("Remove {code}"), so a translation may put it anywhere.
#pragma once

#include "rates/pasted_amount.h"

#include <string>
#include <string_view>

namespace cambrel {

struct MainScreenTexts {
  std::string editHint;       // above the list in edit mode
  std::string installFailed;  // the toast when a downloaded update does not install
  std::string hideKeypad;     // the handle above the keys, as its label and tooltip
  std::string showKeypad;     // the bar that stands for the keys while they are hidden
  std::string appName;        // beside the logo
  std::string history;        // the header's buttons
  std::string editList;
  std::string doneEditing;
  std::string addCurrency;  // also the dashed button under the rows
  std::string settings;
  std::string removeRow;   // "Remove {code}", the row's button in edit mode
  std::string reorderRow;  // "Reorder {code}", its grip
  std::string refreshRates;
  std::string otherDay;     // the status line's calendar button
  std::string updateReady;  // "Version {version} is ready · Restart"
  std::string back;         // a sheet's buttons
  std::string close;
  std::string pickerTitle;
  std::string pickerLabel;  // the picker's accessible name
  std::string pickerSearch;
  std::string pickerEmpty;  // a section without rows
  // What a screen reader says of the sortable list in edit mode: the grip's role, its description
  // (one instruction a line) and the announcements of a drag, with the codes as item and area.
  std::string sortableRole;
  std::string dragInstructions;
  std::string dragStarted;     // "Picked up draggable item {item}."
  std::string dragOver;        // ... "{item}" ... "{area}."
  std::string dragOverNone;
  std::string dragDropped;     // over "{area}"
  std::string dragDroppedNone;
  std::string dragCancelled;
};
const MainScreenTexts& mainScreenTexts();

// The members the page sees, in its order: web/js_values.h reads them from here.
template <class F>
void fields(const MainScreenTexts& t, F&& f) {
  f("editHint", t.editHint), f("installFailed", t.installFailed), f("hideKeypad", t.hideKeypad),
      f("showKeypad", t.showKeypad), f("appName", t.appName), f("history", t.history), f("editList", t.editList),
      f("doneEditing", t.doneEditing), f("addCurrency", t.addCurrency), f("settings", t.settings),
      f("removeRow", t.removeRow), f("reorderRow", t.reorderRow), f("refreshRates", t.refreshRates),
      f("otherDay", t.otherDay), f("updateReady", t.updateReady), f("back", t.back), f("close", t.close),
      f("pickerTitle", t.pickerTitle), f("pickerLabel", t.pickerLabel), f("pickerSearch", t.pickerSearch),
      f("pickerEmpty", t.pickerEmpty), f("sortableRole", t.sortableRole), f("dragInstructions", t.dragInstructions),
      f("dragStarted", t.dragStarted), f("dragOver", t.dragOver), f("dragOverNone", t.dragOverNone),
      f("dragDropped", t.dragDropped), f("dragDroppedNone", t.dragDroppedNone), f("dragCancelled", t.dragCancelled);
}

// The toasts of the main screen's copy and paste.
std::string copiedText(std::string_view amount, std::string_view code);  // "Copied 12.00 USD"
inline constexpr std::string_view kCopyFailedText = "Could not copy";
// A refused paste; `code` names the currency of NotInList.
std::string pasteRefusalText(PasteRefusal refusal, std::string_view code = {});

}  // namespace cambrel
