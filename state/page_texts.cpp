/*
 * Supplies the English wording of the main screen from one constant table and builds the toasts
 * for copying and for a refused paste. The table's texts keep their blanks in braces, to be filled
 * by whoever shows them, while the toasts have their amount or code joined in and come out
 * finished. Nothing here reads or changes the app's state.
 */
#include "state/page_texts.h"

namespace cambrel {

const MainScreenTexts& mainScreenTexts() {
  // Built on the first call and shared by later ones, so callers may hold the reference. The
  // initializers must stand in the order the struct declares its members, and a text left out
  // would still compile, as an empty string.
  static const MainScreenTexts texts{
      .editHint = "Drag to reorder. Tap a currency to use your own rate or add a fee.",
      .installFailed = "Could not install the update",
      .hideKeypad = "Hide keypad",
      .showKeypad = "Show keypad",
      .appName = "Cambrel",
      .history = "History",
      .editList = "Edit list",
      .doneEditing = "Done editing",
      .addCurrency = "Add currency",
      .settings = "Settings",
      .removeRow = "Remove {code}",
      .reorderRow = "Reorder {code}",
      .refreshRates = "Refresh rates",
      .otherDay = "Rates of another day",
      .updateReady = "Version {version} is ready \u00B7 Restart",
      .back = "Back",
      .close = "Close",
      .pickerTitle = "Currencies",
      .pickerLabel = "Choose currencies",
      .pickerSearch = "Search currency or code",
      .pickerEmpty = "No currency found",
      .sortableRole = "sortable",
      .dragInstructions = "To pick up a draggable item, press the space bar.\n"
                          "While dragging, use the arrow keys to move the item.\n"
                          "Press space again to drop the item in its new position, or press escape to cancel.",
      .dragStarted = "Picked up draggable item {item}.",
      .dragOver = "Draggable item {item} was moved over droppable area {area}.",
      .dragOverNone = "Draggable item {item} is no longer over a droppable area.",
      .dragDropped = "Draggable item {item} was dropped over droppable area {area}",
      .dragDroppedNone = "Draggable item {item} was dropped.",
      .dragCancelled = "Dragging was cancelled. Draggable item {item} was dropped.",
  };
  return texts;
}

std::string copiedText(std::string_view amount, std::string_view code) {
  return "Copied " + std::string(amount) + " " + std::string(code);
}

std::string pasteRefusalText(PasteRefusal refusal, std::string_view code) {
  switch (refusal) {
    case PasteRefusal::NotAnAmount:
      return "Nothing to paste: not an amount";
    case PasteRefusal::TooLong:
      return "Nothing to paste: the amount is too long";
    case PasteRefusal::UnknownCurrency:
      return "Nothing to paste: which currency is unclear";
    case PasteRefusal::NotInList:
      // The one refusal that uses the code: with the default empty one the sentence would have a
      // gap after "Add".
      return "Add " + std::string(code) + " to paste its amount";
  }
  return {};
}

}  // namespace cambrel
