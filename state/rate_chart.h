// The chart of one pair's rate over time: 1 unit of `base` in `quote`, made from the two codes' USD
// series, over the last month, year, five years or all of the relay's history. The model holds
// the line's points scaled to 0..1 (x along the days, y upwards), the axes' ticks and labels, the
// current market rate and the user's own rate or fee as lines, and the summary a screen reader
// reads; the text of each point is made when the pointer or the keyboard reaches it.
#pragma once

#include "base/named_enum.h"
#include "services/locale.h"
#include "state/app_state.h"
#include "state/series_loader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

enum class ChartRange { Month, Year, FiveYears, All };
constexpr std::array<std::string_view, 4> enumNames(ChartRange) { return {"1m", "1y", "5y", "all"}; }

// The first day of the range that ends at `today`; for All, none (the series' own first day).
std::optional<std::int64_t> rangeStart(ChartRange range, std::int64_t today);

struct PairPoint {
  std::int64_t day = 0;
  double value = 0;
};

// 1 base in quote on every step both series have a rate, within from..to.
std::vector<PairPoint> pairPoints(const RateSeries& base, const RateSeries& quote, std::int64_t from, std::int64_t to);

struct ChartTick {
  double at = 0;  // 0..1 along its axis
  std::string label;
};

enum class ChartLineKind { Market, Own };
constexpr std::array<std::string_view, 2> enumNames(ChartLineKind) { return {"market", "own"}; }

struct ChartLine {
  double at = 0;      // 0..1 upwards
  std::string label;  // "Market rate 1.0870", "Your rate 1.05", "With your 3% fee 1.1196"
  ChartLineKind kind = ChartLineKind::Market;
};

struct ChartRangeChoice {
  ChartRange range = ChartRange::Year;
  std::string label;  // "1Y"
  std::string name;   // "1 year", for screen readers
  bool selected = false;
};

struct ChartModel {
  std::string title;  // "1 EUR in USD"
  std::string label;  // the chart's accessible name: "1 EUR in USD over 1 year"
  std::string rangesLabel;  // the periods' group
  std::vector<ChartRangeChoice> ranges;
  bool loading = false;
  std::string loadingText;  // in place of the readout while it loads
  // Why there is no line: none while there is one or while it loads.
  std::optional<std::string> failure;
  std::vector<double> xs;
  std::vector<double> ys;
  std::vector<ChartTick> xTicks;
  std::vector<ChartTick> yTicks;
  std::vector<ChartLine> lines;
  // "Lowest 1.05 on 3 Feb 2024, highest 1.12 on 12 Oct 2024. From 1.07 to 1.09, +1.9%."
  std::string summary;
  std::string keysHint;
  std::string pickLabel;  // the button that shows the whole list at the point's day
};

struct ChartPointText {
  std::string day;    // "2024-03-14"
  std::string date;   // "Thu 14 Mar 2024"
  std::string value;  // "1.0870"
  std::string text;   // "Thu 14 Mar 2024: 1 EUR = 1.087 USD"
};

// The user's line for the pair, from the adjustment of `base`: its own rate when it is given per
// `quote`, or the market rate with its fee. None without one.
std::optional<double> ownRateLine(const AppState& state, std::string_view base, std::string_view quote, double market);

class ChartBuilder {
 public:
  // The model while the series load, and once they are there (none: they could not be loaded).
  static ChartModel loading(std::string_view base, std::string_view quote, ChartRange range);
  ChartModel build(std::string_view base, std::string_view quote, ChartRange range, std::vector<PairPoint> points,
                   std::optional<double> market, std::optional<double> own, bool ownIsFee, LocaleService& locale);
  std::optional<ChartPointText> point(std::size_t index, LocaleService& locale) const;
  std::size_t size() const { return points_.size(); }

 private:
  std::vector<PairPoint> points_;
  std::string base_;
  std::string quote_;
};

template <class F>
void fields(const ChartTick& t, F&& f) {
  f("at", t.at), f("label", t.label);
}
template <class F>
void fields(const ChartLine& l, F&& f) {
  f("at", l.at), f("label", l.label), f("kind", l.kind);
}
template <class F>
void fields(const ChartRangeChoice& c, F&& f) {
  f("range", c.range), f("label", c.label), f("name", c.name), f("selected", c.selected);
}
template <class F>
void fields(const ChartModel& m, F&& f) {
  f("title", m.title), f("label", m.label), f("rangesLabel", m.rangesLabel), f("ranges", m.ranges),
      f("loading", m.loading), f("loadingText", m.loadingText), f("failure", m.failure),
      f("xs", m.xs), f("ys", m.ys), f("xTicks", m.xTicks), f("yTicks", m.yTicks), f("lines", m.lines),
      f("summary", m.summary), f("keysHint", m.keysHint), f("pickLabel", m.pickLabel);
}
template <class F>
void fields(const ChartPointText& p, F&& f) {
  f("day", p.day), f("date", p.date), f("value", p.value), f("text", p.text);
}

}  // namespace cambrel
