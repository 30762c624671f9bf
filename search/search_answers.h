// The desktop search's answers to one query: one result per currency of the user's list (or the one
// asked for), worked out by the terminal's own conversion (cli::convertRequest) so that the search,
// `cambrel calc` and the window agree to the digit.
#pragma once

#include "search/search_terms.h"
#include "services/locale.h"
#include "state/app_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::search {

struct SearchResult {
  std::string id;           // resultId(query with `to` = code)
  std::string code;         // the currency of the amount
  std::string name;         // "123.59 EUR"
  std::string description;  // "120.00 USD · rates from 3 hours ago"
  std::string copyText;     // the amount's stored form, what activating it copies: "123.59"
  std::optional<std::string> flag;  // the flag's key ("eu"), none for a code without one
  bool operator==(const SearchResult&) const = default;
};

// Empty when the expression has no value or a currency is not in the table.
std::vector<SearchResult> answerQuery(const SearchQuery& query, const AppState& state, LocaleService& locale,
                                      std::int64_t nowMs);

// A result's identifier names its query, so that the shell can hand it back after the service has
// forgotten everything: "<to>;<from>;<expression>".
std::string resultId(const SearchQuery& query);
std::optional<SearchQuery> queryOfResult(std::string_view id);

}  // namespace cambrel::search
