// RateEditor is the rate editor's form for one currency C: the market rate, a fee on it, or the
// user's own rate against a comparison currency P. It holds what the user typed and works out the
// rest (M, F, R, validity, the texts) against the market rates of the state it is shown with; only
// save reaches the store, through setAdjustment.
//
//   RateEditor editor(*store.getState(), "EUR");
//   editor.setMode(RateMode::Fee);
//   editor.setFeeText("3");
//   editor.save(store);  // {"kind":"fee","percent":3}
#pragma once

#include "base/named_enum.h"
#include "rates/adjustments.h"
#include "services/locale.h"
#include "state/app_state.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

class AppStore;

enum class RateMode { Market, Fee, Rate };
constexpr std::array<std::string_view, 3> enumNames(RateMode) { return {"market", "fee", "rate"}; }

inline constexpr std::array<int, 4> quickFees = {1, 2, 3, 5};

struct RateModeChoice {
  RateMode mode;
  std::string label;  // "Market", "Add a fee", "My rate"
  bool checked = false;
};

struct QuickFeeChoice {
  int percent = 0;
  bool selected = false;  // equal to the fee typed: "3.0" selects 3
};

// "1 EUR = 1.11658 USD." in pieces, the number in its own weight.
struct FeeExample {
  std::string lead;   // "1 EUR = "
  std::string value;  // "1.11658"
  std::string unit;   // " USD."
};

struct RateEditorView {
  std::string code;
  std::optional<std::string> flag;
  std::string label;  // "EUR rate", also the sheet's title
  std::string per;
  std::vector<std::string> choices;  // "Compare with": the other listed codes, P first when not among them
  std::string marketLead;            // "Market rate: 1 EUR = ", before M
  std::string marketRate;            // M with formatRate, "—" when a rate is missing
  std::string compareLabel;          // the choice's accessible name
  std::string modesLabel;
  std::vector<RateModeChoice> modes;
  RateMode mode = RateMode::Market;
  std::string marketNote;

  std::string feeLabel;       // "Fee" before the field
  std::string feeInputLabel;  // the field's accessible name
  std::string feeText;
  std::vector<QuickFeeChoice> quickFees;
  bool feeValid = false;
  // "Like a card's foreign transaction fee: EUR costs 3% more than the market rate." ("…" in place of
  // an invalid fee), followed by the example while the fee is valid.
  std::string feeExplanation;
  std::optional<FeeExample> feeExample;

  std::string rateText;
  bool rateValid = false;
  bool flipped = false;
  std::string rateFrom;        // L of "1 L = … U"
  std::string rateTo;          // U
  std::string rateLead;        // "1 EUR =", before the field
  std::string rateInputLabel;  // "USD for 1 EUR"
  std::string flipLabel;
  std::string rateNote;

  bool canSave = false;
  std::string saveText;  // "Use the market rate" when the market mode would remove an adjustment, else "Save"
  std::string chartButton;  // "EUR over time", which shows the chart
};

// The members the page sees, in its order: web/js_values.h and the case tables read them from here.
template <class F>
void fields(const RateModeChoice& c, F&& f) {
  f("mode", c.mode), f("label", c.label), f("checked", c.checked);
}
template <class F>
void fields(const QuickFeeChoice& c, F&& f) {
  f("percent", c.percent), f("selected", c.selected);
}
template <class F>
void fields(const FeeExample& e, F&& f) {
  f("lead", e.lead), f("value", e.value), f("unit", e.unit);
}
template <class F>
void fields(const RateEditorView& v, F&& f) {
  f("code", v.code), f("flag", v.flag), f("label", v.label), f("per", v.per), f("choices", v.choices),
      f("marketLead", v.marketLead), f("marketRate", v.marketRate), f("compareLabel", v.compareLabel),
      f("modesLabel", v.modesLabel), f("modes", v.modes), f("mode", v.mode), f("marketNote", v.marketNote),
      f("feeLabel", v.feeLabel), f("feeInputLabel", v.feeInputLabel), f("feeText", v.feeText),
      f("quickFees", v.quickFees), f("feeValid", v.feeValid), f("feeExplanation", v.feeExplanation),
      f("feeExample", v.feeExample), f("rateText", v.rateText), f("rateValid", v.rateValid), f("flipped", v.flipped),
      f("rateFrom", v.rateFrom), f("rateTo", v.rateTo), f("rateLead", v.rateLead),
      f("rateInputLabel", v.rateInputLabel), f("flipLabel", v.flipLabel), f("rateNote", v.rateNote),
      f("canSave", v.canSave), f("saveText", v.saveText), f("chartButton", v.chartButton);
}

class RateEditor {
 public:
  // The start values from the state's list, market rates and C's adjustment.
  RateEditor(const AppState& state, std::string code);

  void setMode(RateMode mode) { mode_ = mode; }
  void setFeeText(std::string text) { feeText_ = std::move(text); }
  void setRateText(std::string text) { rateText_ = std::move(text); }
  void chooseQuickFee(int percent);
  // "Enter it the other way round": 2 becomes 0.5 while the rate is valid; the sides swap always.
  void flip();
  // P becomes `code` and the rate text its market rate (inverted when flipped); what was typed is lost.
  // C itself is refused.
  void setComparison(const AppState& state, std::string code);

  const std::string& code() const { return code_; }
  RateMode mode() const { return mode_; }
  const std::string& per() const { return per_; }
  const std::string& feeText() const { return feeText_; }
  const std::string& rateText() const { return rateText_; }
  bool flipped() const { return flipped_; }

  // F valid: finite, above -50, at most 100. R valid: finite, above 0.
  bool feeValid() const;
  bool rateValid() const;
  bool canSave() const;
  // What saving stores: none for the market rate. Only meaningful while canSave().
  std::optional<Adjustment> adjustment() const;
  // setAdjustment with C and adjustment(); nothing happens, and false comes back, while it cannot save.
  bool save(AppStore& store) const;

  RateEditorView view(const AppState& state, LocaleService& locale) const;

 private:
  std::string code_;
  RateMode mode_ = RateMode::Market;
  std::string per_;
  std::string feeText_;
  std::string rateText_;
  bool flipped_ = false;
};

// How many P one C buys at the market: P's rate divided by C's; none when either is missing or zero.
std::optional<double> marketRateOf(const AppState& state, std::string_view code, std::string_view per);

}  // namespace cambrel
