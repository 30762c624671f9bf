/*
 * Turns two rate series into a drawable chart of one pair. pairPoints divides the series day by
 * day, ownRateLine works out the user's line, and build scales everything into 0..1 and adds
 * ticks, labels and a summary. build starts from the same model as loading, so titles and range
 * buttons stay the same when the series arrive. It also keeps the points and codes in the builder,
 * and point later reads them by index, so an index refers to the last build.
 */
#include "state/rate_chart.h"

#include "rates/civil_day.h"
#include "rates/formatting.h"
#include "state/past_day_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cambrel {
namespace {

// Both arrays are indexed by the value of ChartRange, so their order must follow the enum's.
constexpr std::array<std::string_view, 4> kRangeLabels{"1M", "1Y", "5Y", "All"};
constexpr std::array<std::string_view, 4> kRangeNames{"1 month", "1 year", "5 years", "all years"};

std::optional<double> rateOn(const RateSeries& series, std::int64_t day) {
  if (series.one) return 1.0;
  // A day between two steps has no rate, not the nearest one: with first 100 and step 7, day 114
  // is index 2 and day 115 gives none.
  if (day < series.first || (day - series.first) % series.step != 0) return std::nullopt;
  const auto i = static_cast<std::size_t>((day - series.first) / series.step);
  return i < series.rates.size() ? series.rates[i] : std::nullopt;
}

// The steps a series covers: its own, or for USD those of the other series.
void eachDay(const RateSeries& series, std::int64_t from, std::int64_t to, auto&& f) {
  if (series.rates.empty()) return;
  std::int64_t day = series.first;
  // Rounds up to the next step inside the range: first 100, step 7 and from 110 give (10 + 6) / 7
  // = 2 steps, so day 114.
  if (day < from) day += (from - day + series.step - 1) / series.step * series.step;
  const std::int64_t end = std::min(to, series.first + static_cast<std::int64_t>(series.rates.size() - 1) * series.step);
  for (; day <= end; day += series.step) f(day);
}

// 1, 2 or 5 times a power of ten, the least such step that needs at most `count` steps for `span`.
double niceStep(double span, int count) {
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // For a span of 0.09 and 4 steps, raw is 0.0225 and power 0.01; 2 * 0.01 is too small, so the
  // step is 0.025.
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

std::string percentText(double change) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", std::abs(change));
  // Judged on the rounded text, so a change of -0.04 reads "0.0%" without a sign.
  const bool zero = std::string_view(text) == "0.0%";
  return std::string(zero ? "" : change < 0 ? "\u2212" : "+") + text;
}

}  // namespace

std::optional<std::int64_t> rangeStart(ChartRange range, std::int64_t today) {
  switch (range) {
    case ChartRange::Month: return today - 30;
    case ChartRange::Year: return today - 365;
    // 1826 days: five years of 365 days and one leap day.
    case ChartRange::FiveYears: return today - 5 * 365 - 1;
    case ChartRange::All: break;
  }
  return std::nullopt;
}

std::vector<PairPoint> pairPoints(const RateSeries& base, const RateSeries& quote, std::int64_t from, std::int64_t to) {
  std::vector<PairPoint> points;
  // The base's steps lead unless it is the constant 1. Steps without a rate on the other side are
  // left out, and the points come in rising order of days, which build relies on.
  const RateSeries& steps = base.one ? quote : base;
  eachDay(steps, from, to, [&](std::int64_t day) {
    const auto b = rateOn(base, day);
    const auto q = rateOn(quote, day);
    if (b && q && *b > 0) points.push_back({day, *q / *b});
  });
  return points;
}

std::optional<double> ownRateLine(const AppState& state, std::string_view base, std::string_view quote, double market) {
  const auto it = state.adjustments->find(base);
  if (it == state.adjustments->end()) return std::nullopt;
  const Adjustment& a = it->second;
  if (a.kind == AdjustmentKind::Fee) return market * (1 + a.percent / 100);
  // The negated test also turns away a NaN, which `a.value <= 0` would let through.
  if (a.per != quote || !(a.value > 0)) return std::nullopt;
  // A flipped rate is stored as base for 1 quote: 0.8 becomes 1 / 0.8 = 1.25 quote for 1 base.
  return a.flipped ? 1 / a.value : a.value;
}

ChartModel ChartBuilder::loading(std::string_view base, std::string_view quote, ChartRange range) {
  ChartModel m;
  m.title = "1 " + std::string(base) + " in " + std::string(quote);
  const auto at = static_cast<std::size_t>(range);
  m.label = m.title + " over " + std::string(kRangeNames[at]);
  m.rangesLabel = "Period";
  for (std::size_t i = 0; i < kRangeLabels.size(); ++i) {
    m.ranges.push_back({static_cast<ChartRange>(i), std::string(kRangeLabels[i]), std::string(kRangeNames[i]), i == at});
  }
  m.loading = true;
  m.loadingText = "Loading\u2026";
  m.keysHint = "Arrow keys move along the days; Enter shows the whole list at that day's rates.";
  m.pickLabel = "Show the whole list at these rates";
  return m;
}

ChartModel ChartBuilder::build(std::string_view base, std::string_view quote, ChartRange range, std::vector<PairPoint> points,
                               std::optional<double> market, std::optional<double> own, bool ownIsFee, LocaleService& locale) {
  ChartModel m = loading(base, quote, range);
  m.loading = false;
  base_ = std::string(base);
  quote_ = std::string(quote);
  points_ = std::move(points);
  if (points_.empty()) {
    m.failure = "There are no rates of this pair to draw for " + m.ranges[static_cast<std::size_t>(range)].name + ".";
    return m;
  }
  // Among equal values this finds the first lowest and the last highest point, which decides the
  // days named in the summary.
  const auto [low, high] = std::minmax_element(points_.begin(), points_.end(),
                                               [](const PairPoint& a, const PairPoint& b) { return a.value < b.value; });
  double lo = low->value, hi = high->value;
  // Widens the scale so that the market and own lines fall within 0..1 even when they lie beyond
  // the points.
  for (const auto& line : {market, own}) {
    if (line && std::isfinite(*line) && *line > 0) lo = std::min(lo, *line), hi = std::max(hi, *line);
  }
  // A flat line has no height to divide by; at a constant 1 the scale becomes 0.99 to 1.01.
  if (hi - lo < hi * 1e-9) lo -= std::max(hi * 0.01, 1e-12), hi += std::max(hi * 0.01, 1e-12);
  const double step = niceStep(hi - lo, 4);
  // The ends move out to whole steps: 1.05 to 1.11 has step 0.02 and becomes 1.04 to 1.12, with
  // five ticks.
  const double bottom = std::floor(lo / step) * step;
  const double top = std::ceil(hi / step) * step;
  const auto y = [&](double v) { return (v - bottom) / (top - bottom); };
  const std::int64_t firstDay = points_.front().day;
  const std::int64_t lastDay = points_.back().day;
  // At least 1, so a single point lands at x = 0 instead of dividing by zero.
  const double span = static_cast<double>(std::max<std::int64_t>(lastDay - firstDay, 1));
  const auto x = [&](std::int64_t day) { return static_cast<double>(day - firstDay) / span; };
  m.xs.reserve(points_.size());
  m.ys.reserve(points_.size());
  for (const PairPoint& p : points_) m.xs.push_back(x(p.day)), m.ys.push_back(y(p.value));
  // The half step of slack keeps the top tick when repeated adding overshoots `top` slightly.
  for (double v = bottom; v <= top + step / 2; v += step) m.yTicks.push_back({y(v), formatRate(v, locale)});

  // Ticks on the first day of a week, a month or a year, as many as fit five labels.
  const std::int64_t days = lastDay - firstDay;
  if (days <= 62) {
    for (std::int64_t d = firstDay; d <= lastDay; d += 7) m.xTicks.push_back({x(d), dayText(d, false, false)});
  } else if (days <= 2 * 366) {
    const int every = days <= 200 ? 1 : days <= 400 ? 3 : 6;
    CivilDate c = civilFromDays(firstDay);
    // The loop adds a month before its first tick, so a chart from 14 March starts its search at 1
    // April and no tick falls before the first point.
    c.day = 1;
    for (;;) {
      c.month += 1;
      if (c.month > 12) c.month = 1, ++c.year;
      const std::int64_t d = daysFromCivil(c);
      if (d > lastDay) break;
      if ((c.month - 1) % static_cast<unsigned>(every) == 0) {
        m.xTicks.push_back({x(d), std::string(monthShortName(c.month)) + (c.month == 1 ? " " + std::to_string(c.year) : "")});
      }
    }
  } else {
    const int firstYear = civilFromDays(firstDay).year + 1;
    const int lastYear = civilFromDays(lastDay).year;
    // This is the number of years divided by 5, rounded up: 2001 to 2024 gives 28 / 5 = 5, so
    // 2005, 2010, 2015 and 2020 are marked.
    const int every = std::max(1, (lastYear - firstYear + 5) / 5);
    for (int year = firstYear; year <= lastYear; ++year) {
      if (year % every == 0) m.xTicks.push_back({x(daysFromCivil({year, 1, 1})), std::to_string(year)});
    }
  }
  if (market && std::isfinite(*market) && *market > 0) m.lines.push_back({y(*market), "Market rate " + formatRate(*market, locale), ChartLineKind::Market});
  if (own && std::isfinite(*own) && *own > 0) {
    m.lines.push_back({y(*own), (ownIsFee ? "With your fee " : "Your rate ") + formatRate(*own, locale), ChartLineKind::Own});
  }
  const double first = points_.front().value, last = points_.back().value;
  m.summary = "Lowest " + formatRate(low->value, locale) + " on " + dayText(low->day) + ", highest " + formatRate(high->value, locale) +
              " on " + dayText(high->day) + ". From " + formatRate(first, locale) + " to " + formatRate(last, locale) + ", " +
              percentText((last / first - 1) * 100) + ".";
  return m;
}

std::optional<ChartPointText> ChartBuilder::point(std::size_t index, LocaleService& locale) const {
  if (index >= points_.size()) return std::nullopt;
  const PairPoint& p = points_[index];
  ChartPointText t{isoDay(p.day), dayText(p.day, true), formatRate(p.value, locale), {}};
  t.text = t.date + ": 1 " + base_ + " = " + t.value + " " + quote_;
  return t;
}

}  // namespace cambrel
