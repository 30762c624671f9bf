/*
 * Works out a query's conversion once and writes a result for each amount it gives. The id of a
 * result names a single target currency, and queryOfResult splits it again, so that answerQuery
 * can repeat just that result later from the state of that moment.
 */
#include "search/search_answers.h"

#include "cli/answers.h"
#include "rates/catalogue.h"
#include "rates/conversion.h"
#include "rates/formatting.h"

namespace cambrel::search {

std::vector<SearchResult> answerQuery(const SearchQuery& query, const AppState& state, LocaleService& locale,
                                      std::int64_t nowMs) {
  cli::CalcRequest request;
  request.from = query.from;
  if (!query.to.empty()) request.to.push_back(query.to);
  request.expression = query.expression;
  const auto conversion = cli::convertRequest(request, state);
  if (!conversion) return {};

  const std::string description = formatAmount(conversion->value, conversion->from, locale) + " " + conversion->from +
                                  " \u00B7 rates from " + cli::ratesAge(state, locale, nowMs);
  std::vector<SearchResult> results;
  for (const auto& [code, amount] : conversion->amounts) {
    // A code of the list that the table no longer holds has no amount to show or copy.
    if (!amount) continue;
    // Uses the currency the conversion settled on, since the query may have named none.
    SearchQuery one{query.expression, conversion->from, code};
    results.push_back(SearchResult{resultId(one), code, formatAmount(*amount, code, locale) + " " + code,
                                   description, toStoredAmount(*amount, code, locale), flagFor(code)});
  }
  return results;
}

std::string resultId(const SearchQuery& query) { return query.to + ";" + query.from + ";" + query.expression; }

std::optional<SearchQuery> queryOfResult(std::string_view id) {
  const auto first = id.find(';');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = id.find(';', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // Only the first two semicolons separate, and the rest is the expression: "EUR;USD;120" gives to
  // EUR, from USD and expression 120.
  SearchQuery query{std::string(id.substr(second + 1)), std::string(id.substr(first + 1, second - first - 1)),
                    std::string(id.substr(0, first))};
  // Identifiers come back from outside, so one with an empty part is refused.
  if (query.to.empty() || query.from.empty() || !mayBeCalculation(query.expression)) return std::nullopt;
  return query;
}

}  // namespace cambrel::search
