/*
 * Builds the main screen's rows and status line from one state. For each build the modeler gets
 * the effective rates, evaluates the expression once and hands the result to RowAmounts, which
 * gives each row its amount. Names, flags and rate texts come from small caches filled on first
 * use, searched in order because the lists are short. Both build overloads run the same code, so a
 * reused model must have each of its fields set again.
 */
#include "state/main_screen.h"

#include "base/text.h"
#include "rates/catalogue.h"
#include "rates/formatting.h"

namespace cambrel {
namespace {

constexpr std::string_view kNoValue = "\u2014";

}  // namespace

int valueTextSize(std::string_view valueText) {
  // Characters as the page counts them.
  const std::size_t length = utf16Length(valueText);
  if (length <= 11) return 0;
  if (length <= 14) return 1;
  if (length <= 18) return 2;
  return 3;
}

RowAmounts::RowAmounts(std::optional<Decimal> result, std::string_view active, const RatesMap& rates, LocaleService& locale)
    : result_(std::move(result)), active_(active), locale_(locale) {
  // Without a result there is nothing to convert and conversion_ stays empty; of must therefore
  // test result_ before it uses it.
  if (result_) conversion_.emplace(*result_, active_, rates);
}

std::string RowAmounts::of(std::string_view code) const {
  if (!result_) return std::string(kNoValue);
  // The active row needs no rate: it shows the result even when the table lacks its code.
  if (code == active_) return formatAmount(*result_, code, locale_);
  const auto amount = conversion_->to(code);
  return amount ? formatAmount(*amount, code, locale_) : std::string(kNoValue);
}

MainScreenModeler::MainScreenModeler(LocaleService& locale)
    : locale_(locale), decimalLabel_(localeSeparators(locale)) {}

const MainScreenModeler::Currency& MainScreenModeler::currencyOf(const std::string& code) {
  for (const Currency& known : currencies_) {
    if (known.code == code) return known;
  }
  // Adding may move the vector's elements, so a reference returned earlier is good only until the
  // next call.
  currencies_.push_back(Currency{code, currencyName(code, locale_), flagFor(code)});
  return currencies_.back();
}

const MainScreenModeler::RateTexts& MainScreenModeler::rateTextsOf(const std::string& code, const AppState& state) {
  // Compares which table it is, not its contents. Holding on to the old table also keeps its
  // address from being taken by a new one, which would pass for the same.
  if (rateTextsFor_ != state.adjustments) {
    rateTexts_.clear();
    rateTextsFor_ = state.adjustments;
  }
  for (const auto& [known, texts] : rateTexts_) {
    if (known == code) return texts;
  }
  const auto adjustment = state.adjustments->find(code);
  RateTexts texts;
  texts.badge = adjustmentBadge(adjustment == state.adjustments->end() ? nullptr : &adjustment->second);
  texts.rateText = texts.badge.value_or("Market rate");
  texts.rateLabel = code + " rate: " + texts.badge.value_or("market rate");
  rateTexts_.emplace_back(code, std::move(texts));
  return rateTexts_.back().second;
}

MainScreenModel MainScreenModeler::build(const AppState& state, std::int64_t nowMs) {
  MainScreenModel model;
  build(state, nowMs, model);
  return model;
}

void MainScreenModeler::build(const AppState& state, std::int64_t nowMs, MainScreenModel& model) {
  model.decimalLabel = decimalLabel_;

  const RatesTable rates = effectiveRatesOf(state, effectiveRates_);
  const RowAmounts amounts(currentResult(state), state.active, *rates, locale_);
  const std::string expression = hasOperator(state.expr) ? formatExpression(state.expr, locale_) : std::string();
  const bool canRemove = state.currencies->size() > 1;

  // Rows left over from an older model keep their strings' storage; surplus rows are dropped and
  // new ones start empty.
  model.rows.resize(state.currencies->size());
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    const std::string& code = (*state.currencies)[i];
    CurrencyRowModel& row = model.rows[i];
    RowAmount& amount = row.amount;
    amount.value = amounts.of(code);
    amount.valueSize = valueTextSize(amount.value);
    RowLook& look = row.look;
    look.code = code;
    look.active = code == state.active;
    if (look.active) {
      amount.expression = expression;
    } else {
      // The row at this position may have been the active one in the model's last build, and its
      // calculation would otherwise stay.
      amount.expression.clear();
    }
    const RateTexts& rate = rateTextsOf(code, state);
    look.badge = rate.badge;
    const Currency& currency = currencyOf(code);
    look.name = currency.name;
    look.flag = currency.flag;
    look.canRemove = canRemove;
    look.rateText = rate.rateText;
    look.rateLabel = rate.rateLabel;
  }

  StatusLineModel& status = model.status;
  status.offline = state.status == RefreshStatus::Error;
  status.loading = state.status == RefreshStatus::Loading;
  status.age = relativeAge(state.rates->updatedAt, nowMs, locale_).value_or(std::string(kNoValue));
  status.text = (status.offline ? "Offline \u00B7 rates from " : "Rates updated ") + status.age;
  status.source = state.rates->source;
  status.sourceUrl = state.rates->sourceUrl;
  status.notice.reset();
  if (state.unsaved) status.notice = std::string(kUnsavedNotice);
  // The dot leads to the source link, so it is added only when there is a source to follow it.
  if (status.source) status.text += " \u00B7 ";
}

}  // namespace cambrel
