// The past days of one store: showing a day's table for the whole list (loaded by PastDayLoader),
// going back to today, the chip and picker models, and the days of history entries recorded at a
// past day's rates. The page's binding and the tests drive the same object.
#pragma once

#include "state/app_store.h"
#include "state/history_days.h"
#include "state/past_day_loader.h"
#include "state/past_day_view.h"
#include "state/rate_chart.h"
#include "state/series_loader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

class PastDays {
 public:
  // The store and the services must outlive this.
  PastDays(AppStore& store, HttpClient& http, Storage& storage, Clock& clock);
  ~PastDays();
  PastDays(const PastDays&) = delete;
  PastDays& operator=(const PastDays&) = delete;

  // Shows the day once its table is there; `done` gets none then, or the text saying why the day
  // cannot be shown, in which case nothing changes. Of two shows running, only the later one lands.
  void show(std::string_view asked, std::function<void(std::optional<std::string>)> done);
  // The live table again, at once; a show still running is dropped.
  void showToday();

  std::optional<PastDayChipModel> chip() const { return pastDayChip(*store_.getState()); }
  DayPickerModel picker(std::int64_t nowMs) { return dayPickerModel(*store_.getState(), loader_.index(), nowMs); }
  // None for an entry recorded at the rates of its time.
  std::optional<HistoryDayModel> historyDay(std::int64_t at, std::int64_t nowMs) const;

  // The chart of 1 base in quote over the range ("1m", "1y", "5y", "all"; another name is "1y"):
  // its model says it is loading at once, and `done` runs once the series are there or could not be
  // loaded. A later call replaces it.
  void openChart(std::string_view base, std::string_view quote, std::string_view range, std::function<void()> done);
  // What openChart does at once (the chart says it is loading), for a page that must first fetch the
  // code that loads series; openChart with the same pair follows.
  void chartLoading(std::string_view base, std::string_view quote, std::string_view range);
  const ChartModel& chart() const { return chart_; }
  std::optional<ChartPointText> chartPoint(std::size_t index) { return chartBuilder_.point(index, store_.locale()); }

 private:
  AppStore& store_;
  PastDayLoader loader_;
  HistoryDays historyDays_;
  SeriesLoader series_;
  Clock& clock_;
  ChartBuilder chartBuilder_;
  ChartModel chart_;
  std::uint64_t chartGeneration_ = 0;
  AppStore::Unsubscribe unsubscribe_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<PastDays*> self_;
};

}  // namespace cambrel
