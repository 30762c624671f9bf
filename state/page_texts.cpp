#include "state/page_texts.h"

namespace cambrel {

const MainScreenTexts& mainScreenTexts() {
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
  };
  return texts;
}

}  // namespace cambrel
