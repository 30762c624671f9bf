/*
 * Runs the form in which a user picks the market rate, a fee or an own rate for one currency. The
 * constructor fills the fields from the saved adjustment or the market, and the setters change
 * only the form. The fee and rate are kept as typed text and parsed anew wherever they are needed,
 * so validity, the saved adjustment and the view cannot drift apart. The state is passed into each
 * call that needs it and is not kept. save goes through canSave and adjustment to the store.
 */
#include "state/rate_editor.h"

#include "rates/catalogue.h"
#include "rates/formatting.h"
#include "rates/numbers.h"
#include "state/app_store.h"

#include <algorithm>
#include <cmath>

namespace cambrel {
namespace {

// The pointer leads into the state's own map, so use it only while that state is alive.
const Adjustment* adjustmentOf(const AppState& state, std::string_view code) {
  const auto it = state.adjustments->find(code);
  return it == state.adjustments->end() ? nullptr : &it->second;
}

std::string finiteText(double x, LocaleService& locale) {
  return std::isfinite(x) ? formatRate(x, locale) : std::string("\u2014");
}

}  // namespace

std::optional<double> marketRateOf(const AppState& state, std::string_view code, std::string_view per) {
  if (!state.rates || !state.rates->rates) return std::nullopt;
  const auto from = state.rates->rates->rate(code);
  const auto to = state.rates->rates->rate(per);
  if (!from || !to || *from == 0 || *to == 0) return std::nullopt;
  const double m = *to / *from;
  // Dividing by a very small rate can overflow to infinity, which counts as no rate.
  if (!std::isfinite(m)) return std::nullopt;
  return m;
}

RateEditor::RateEditor(const AppState& state, std::string code) : code_(std::move(code)) {
  const Adjustment* current = adjustmentOf(state, code_);
  // A saved own rate quoted in C itself (only a hand-edited record holds one) is not offered again.
  if (current && current->kind == AdjustmentKind::Rate && current->per != code_) {
    per_ = current->per;
  } else {
    const auto& list = *state.currencies;
    const auto other = std::find_if(list.begin(), list.end(), [&](const std::string& c) { return c != code_; });
    // With no other code listed, USD is the comparison, or EUR when the form is for USD itself, so
    // per_ differs from code_.
    per_ = other != list.end() ? *other : (code_ == "USD" ? "EUR" : "USD");
  }

  mode_ = RateMode::Market;
  // Filled in whatever the mode, so switching to the fee finds a valid value.
  feeText_ = "3";
  if (current) {
    switch (current->kind) {
      case AdjustmentKind::Fee:
        mode_ = RateMode::Fee;
        feeText_ = shortestNumeral(current->percent);
        break;
      case AdjustmentKind::Rate:
        mode_ = RateMode::Rate;
        flipped_ = current->flipped;
        break;
    }
  }
  if (current && current->kind == AdjustmentKind::Rate) {
    rateText_ = shortestNumeral(current->value);
  } else {
    const auto m = marketRateOf(state, code_, per_);
    // No inversion is needed here: flipped_ is set only from a saved own rate, which takes the
    // branch above.
    rateText_ = m ? toSixSignificant(*m) : std::string();
  }
}

void RateEditor::chooseQuickFee(int percent) { feeText_ = std::to_string(percent); }

void RateEditor::flip() {
  // Number and direction change together, so the rate keeps its meaning: 1 EUR = 1.25 USD becomes
  // 1 USD = 0.8 EUR. A text that is not valid stays as typed, which also avoids dividing by zero.
  if (rateValid()) rateText_ = toSixSignificant(1 / parseTypedNumber(rateText_));
  flipped_ = !flipped_;
}

void RateEditor::setComparison(const AppState& state, std::string code) {
  if (code == code_) return;
  per_ = std::move(code);
  const auto m = marketRateOf(state, code_, per_);
  rateText_ = m ? toSixSignificant(flipped_ ? 1 / *m : *m) : std::string();
}

bool RateEditor::feeValid() const {
  const double f = parseTypedNumber(feeText_);
  // Within these limits the factor 1 + f / 100 stays above 0.5 and at most 2, so a fee cannot
  // bring a rate to zero or below.
  return std::isfinite(f) && f > -50 && f <= 100;
}

bool RateEditor::rateValid() const {
  const double r = parseTypedNumber(rateText_);
  return std::isfinite(r) && r > 0;
}

bool RateEditor::canSave() const {
  // Only the chosen mode's field counts; a bad fee text does not block saving an own rate.
  switch (mode_) {
    case RateMode::Market:
      return true;
    case RateMode::Fee:
      return feeValid();
    case RateMode::Rate:
      return rateValid();
  }
  return false;
}

std::optional<Adjustment> RateEditor::adjustment() const {
  switch (mode_) {
    case RateMode::Market:
      return std::nullopt;
    case RateMode::Fee: {
      const double f = parseTypedNumber(feeText_);
      // "-0" is stored, and badged, as a fee of 0.
      return Adjustment::fee(f == 0 ? 0 : f);
    }
    case RateMode::Rate:
      // The number is stored as typed, with its direction beside it; readers must invert it when
      // flipped, as ownRateLine does.
      return Adjustment::rate(per_, parseTypedNumber(rateText_), flipped_);
  }
  return std::nullopt;
}

bool RateEditor::save(AppStore& store) const {
  // adjustment() does not check the texts it parses, so this test has to come first.
  if (!canSave()) return false;
  store.setAdjustment(code_, adjustment());
  return true;
}

RateEditorView RateEditor::view(const AppState& state, LocaleService& locale) const {
  RateEditorView v;
  v.code = code_;
  v.flag = flagFor(code_);
  v.label = code_ + " rate";
  v.per = per_;
  for (const std::string& c : *state.currencies) {
    if (c != code_) v.choices.push_back(c);
  }
  // Keeps the current comparison selectable when it is not listed: a list of EUR alone with USD as
  // per_ gives just USD.
  if (std::find(v.choices.begin(), v.choices.end(), per_) == v.choices.end()) v.choices.insert(v.choices.begin(), per_);

  const auto m = marketRateOf(state, code_, per_);
  v.marketLead = "Market rate: 1 " + code_ + " = ";
  v.marketRate = m ? finiteText(*m, locale) : std::string("\u2014");
  v.compareLabel = "Compare with";
  v.modesLabel = "Which rate to use";
  v.mode = mode_;
  v.modes = {{RateMode::Market, "Market", mode_ == RateMode::Market},
             {RateMode::Fee, "Add a fee", mode_ == RateMode::Fee},
             {RateMode::Rate, "My rate", mode_ == RateMode::Rate}};
  v.marketNote = "Cambrel uses the market rate, updated every hour.";

  v.feeLabel = "Fee";
  v.feeInputLabel = "Fee in percent";
  v.feeText = feeText_;
  const double f = parseTypedNumber(feeText_);
  for (const int percent : quickFees) v.quickFees.push_back({percent, f == percent});
  v.feeValid = feeValid();
  v.feeExplanation = "Like a card's foreign transaction fee: " + code_ + " costs " +
                     (v.feeValid ? formatRate(f, locale) : std::string("\u2026")) + "% more than the market rate.";
  if (v.feeValid && m) {
    // The same formula as the chart's fee line: a market rate of 1.08 with a fee of 3 shows 1.08 *
    // 1.03 = 1.1124.
    const double withFee = *m * (1 + f / 100);
    if (std::isfinite(withFee)) v.feeExample = FeeExample{"1 " + code_ + " = ", formatRate(withFee, locale), " " + per_ + "."};
  }

  v.rateText = rateText_;
  v.rateValid = rateValid();
  v.flipped = flipped_;
  // For EUR against USD, flipped, the field reads "1 USD =" and takes EUR; the market line above
  // stays at 1 EUR.
  v.rateFrom = flipped_ ? per_ : code_;
  v.rateTo = flipped_ ? code_ : per_;
  v.rateLead = "1 " + v.rateFrom + " =";
  v.rateInputLabel = v.rateTo + " for 1 " + v.rateFrom;
  v.flipLabel = "Enter it the other way round";
  v.rateNote = "The rate your bank or money changer gives you. Cambrel uses it for " + code_ +
               " everywhere until you switch back to the market rate.";

  v.canSave = canSave();
  v.saveText = mode_ == RateMode::Market && adjustmentOf(state, code_) != nullptr ? "Use the market rate" : "Save";
  v.chartButton = code_ + " over time";
  return v;
}

}  // namespace cambrel
