// The past days' face to the page, declared once, here, as the sheets' is (state/face_declaration.h):
// the methods of PastDays that take texts, numbers or nothing. Showing a day and opening a chart
// answer through a callback and are bound by hand (web/bindings_past.cpp, web/past.mjs), as is
// chartLoading, which only those use.
#pragma once

#include "state/face_declaration.h"
#include "state/past_days.h"

namespace cambrel {

template <class Visit>
void visitPastDays(Visit&& visit) {
  visit(FaceMethod<&PastDays::showToday>{}, {"showToday", "showToday"});
  visit(FaceMethod<&PastDays::chip>{}, {"pastDayChip", "chip"});
  visit(FaceMethod<&PastDays::picker>{}, {"dayPicker", "picker", {{"nowMs", "Date.now()"}}});
  visit(FaceMethod<&PastDays::historyDay>{}, {"historyDay", "historyDay", {{"at"}, {"nowMs", "Date.now()"}}});
  visit(FaceMethod<&PastDays::chart>{}, {"chart", "chart"});
  visit(FaceMethod<&PastDays::chartPoint>{}, {"chartPoint", "chartPoint", {{"index"}}});
}

}  // namespace cambrel
