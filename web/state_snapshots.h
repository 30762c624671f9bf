// The state records as the page sees them: frozen plain objects whose members that did not change
// are the same JavaScript objects from one snapshot to the next, as they are the same C++ objects.
// Each record is made once, from the last one made and what differs from it; the current and the
// previous record are kept, as listeners and getState ask for them again.
#pragma once

#include "rates/adjustments.h"
#include "rates/rates_document.h"
#include "state/app_state.h"
#include "state/history.h"

#include <emscripten/val.h>

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace cambrel::web {

class StateSnapshots {
 public:
  emscripten::val of(const StatePtr& state);

 private:
  // The JavaScript object made for a shared C++ field, remade only when the field is another object.
  template <class T>
  struct Converted {
    std::shared_ptr<const T> key;
    emscripten::val value = emscripten::val::undefined();
  };
  struct Snapshot {
    StatePtr state;
    emscripten::val value = emscripten::val::undefined();
  };

  template <class T>
  emscripten::val member(const std::shared_ptr<const T>& field);

  std::tuple<Converted<std::vector<std::string>>, Converted<RatesDocument>, Converted<AdjustmentMap>,
             Converted<std::vector<HistoryEntry>>>
      shared_;
  std::array<Snapshot, 3> kept_;
  std::size_t next_ = 0;
};

}  // namespace cambrel::web
