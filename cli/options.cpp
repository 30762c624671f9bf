/*
 * Sorts the command line into one Request, stopping with a UsageError at the first word it
 * refuses. parseArguments looks for a help request before anything else, then lets the first word
 * choose parseCalc or parseRates. Both walk the remaining words through Words, which also hands
 * out option values, so a value is consumed before the loop can take it for an argument. calc
 * gathers its other words for expressionFromWords, while rates accepts none and checks at the end
 * which options go together.
 */
#include "cli/options.h"

#include "engine/alphabet.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace cambrel::cli {
namespace {

// By ASCII range rather than isalpha, whose answer depends on the locale and is undefined for the
// negative chars that UTF-8 bytes can be.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "-h", "--from", "--to=EUR": a dash or two, then a letter. "-5" and "--5" are signs.
bool isOption(std::string_view word) {
  if (word.size() >= 2 && word[0] == '-' && isLetter(word[1])) return true;
  // The bare "--" is too short to match, so parseCalc finds it among the other words.
  return word.size() >= 3 && word.starts_with("--") && isLetter(word[2]);
}

std::string upper(std::string_view code) {
  std::string out(code);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

struct Option {
  std::string name;                  // "--to"
  std::optional<std::string> value;  // given with "=" in the same word
};

// Cuts at the first "=". "--to=" gives an empty value, not an absent one, so valueOf returns it
// without taking the next word and the callers refuse it.
Option splitOption(std::string_view word) {
  const auto eq = word.find('=');
  if (eq == std::string_view::npos || !word.starts_with("--")) return {std::string(word), std::nullopt};
  return {std::string(word.substr(0, eq)), std::string(word.substr(eq + 1))};
}

// Walks the words of `calc` or `rates`, handing out option values as they are asked for.
class Words {
 public:
  // Keeps a reference, so `args` must outlive this object; `first` is 1 to skip the command's own
  // name.
  Words(const std::vector<std::string>& args, std::size_t first) : args_(args), next_(first) {}

  bool done() const { return next_ >= args_.size(); }
  // Call only when done() is false.
  const std::string& take() { return args_[next_++]; }
  // The value after `name`: from "--to=EUR" or from the next word.
  std::optional<std::string> valueOf(const Option& option) {
    if (option.value) return option.value;
    if (done()) return std::nullopt;
    return take();
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t next_;
};

UsageError missingValue(std::string_view name, std::string_view what) {
  return UsageError{"option '" + std::string(name) + "' needs " + std::string(what)};
}

// "EUR,gbp" gives EUR and GBP; empty parts are refused, since a code left out by mistake would
// otherwise go unnoticed.
bool addCodes(std::string_view list, std::vector<std::string>& out) {
  // "EUR,gbp,EUR" adds EUR and GBP, then skips the repeat. After "EUR," the rest is empty and the
  // list is refused with EUR already in `out`, so a caller must drop the request on false.
  while (true) {
    const auto comma = list.find(',');
    const std::string code = upper(list.substr(0, comma));
    if (code.empty()) return false;
    if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

Request parseCalc(const std::vector<std::string>& args) {
  CalcRequest request;
  std::vector<std::string> words;
  Words in(args, 1);
  bool optionsEnded = false;
  while (!in.done()) {
    const std::string& word = in.take();
    if (optionsEnded || !isOption(word)) {
      if (!optionsEnded && word == "--") {
        optionsEnded = true;
        continue;
      }
      // Once `optionsEnded` is set every word lands here, a second "--" included.
      words.push_back(word);
      continue;
    }
    const Option option = splitOption(word);
    if (option.name == "--from") {
      const auto value = in.valueOf(option);
      if (!value || value->empty() || value->find(',') != std::string::npos) {
        return missingValue(option.name, "one currency code");
      }
      // A repeated --from replaces the earlier one, whereas a repeated --to adds to the list.
      request.from = upper(*value);
    } else if (option.name == "--to") {
      const auto value = in.valueOf(option);
      if (!value || !addCodes(*value, request.to)) return missingValue(option.name, "currency codes, such as EUR,GBP");
    } else if (option.name == "--json" && !option.value) {
      request.json = true;
    } else if (option.name == "--json") {
      return UsageError{"option '--json' takes no value"};
    } else if (option.name == "--on") {
      const auto value = in.valueOf(option);
      if (!value || value->empty()) return missingValue(option.name, "a day, such as 2024-03-14");
      request.on = *value;
    } else {
      return UsageError{"unknown option '" + option.name + "'"};
    }
  }
  // Counts words, not characters: an empty quoted word passes and leaves an empty expression.
  if (words.empty()) return UsageError{"calc needs an expression, such as: cambrel calc 120 + 15%"};
  request.expression = expressionFromWords(words);
  return request;
}

Request parseRates(const std::vector<std::string>& args) {
  RatesRequest request;
  Words in(args, 1);
  while (!in.done()) {
    const std::string& word = in.take();
    const Option option = splitOption(word);
    // The name picks the field to fill: `text` for options with a value, `flag` for those without.
    // The names differ, so at most one pointer is set; with neither set, the word is refused
    // below.
    std::string* text = option.name == "--on"       ? &request.on
                        : option.name == "--series" ? &request.series
                        : option.name == "--from"   ? &request.from
                        : option.name == "--to"     ? &request.to
                                                    : nullptr;
    bool* flag = option.name == "--json"    ? &request.json
                 : option.name == "--codes" ? &request.codes
                 : option.name == "--csv"   ? &request.csv
                                            : nullptr;
    if (text) {
      const auto value = in.valueOf(option);
      if (!value || value->empty()) {
        return missingValue(option.name, option.name == "--series" ? "a currency code" : "a day, such as 2024-03-14");
      }
      *text = option.name == "--series" ? upper(*value) : *value;
    } else if (flag && !option.value) {
      *flag = true;
    } else if (flag) {
      return UsageError{"option '" + option.name + "' takes no value"};
    } else if (isOption(word)) {
      return UsageError{"unknown option '" + option.name + "'"};
    } else {
      return UsageError{"rates takes no argument '" + word + "'"};
    }
  }
  if (request.json && request.codes) return UsageError{"options '--json' and '--codes' do not go together"};
  if (request.csv && (request.json || request.codes)) {
    // --json with --codes was refused above, so just one of them is set here and the message names
    // it.
    return UsageError{std::string("options '--csv' and '") + (request.json ? "--json" : "--codes") + "' do not go together"};
  }
  if (request.csv && request.series.empty()) return UsageError{"option '--csv' goes with '--series'"};
  if ((!request.from.empty() || !request.to.empty()) && request.series.empty()) {
    return UsageError{std::string("option '") + (request.from.empty() ? "--to" : "--from") + "' goes with '--series'"};
  }
  if (!request.series.empty() && (!request.on.empty() || request.codes)) {
    return UsageError{std::string("options '--series' and '") + (request.codes ? "--codes" : "--on") +
                      "' do not go together"};
  }
  return request;
}

}  // namespace

Request parseArguments(const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (word == "--") break;
    // Found even where an option's value would stand, as in "calc --to --help".
    if (word == "--help" || word == "-h") return HelpRequest{};
  }
  if (args.empty()) return UsageError{"nothing to do"};
  const std::string& first = args.front();
  if (first == "calc") return parseCalc(args);
  if (first == "rates") return parseRates(args);
  // Known only as the first word; as an option of calc or rates it is refused as unknown.
  if (first == "--version") {
    if (args.size() > 1) return UsageError{"option '--version' takes no argument"};
    return VersionRequest{};
  }
  if (isOption(first)) return UsageError{"unknown option '" + splitOption(first).name + "'"};
  return UsageError{"unknown command '" + first + "'"};
}

std::string expressionFromWords(const std::vector<std::string>& words) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kGlyphs = {{
      {operatorGlyph('*'), '*'},
      {operatorGlyph('/'), '/'},
      {operatorGlyph('-'), '-'},
      {"x", '*'},
      {"X", '*'},
  }};
  std::string out;
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (w > 0) out += ' ';
    std::string_view word = words[w];
    while (!word.empty()) {
      // Matched as a prefix because a glyph can take several bytes: "×" is two in UTF-8, and both
      // are removed at once. It also works inside a word, so "3x4" becomes "3*4".
      const auto glyph = std::find_if(kGlyphs.begin(), kGlyphs.end(), [&](const auto& g) { return word.starts_with(g.first); });
      if (glyph != kGlyphs.end()) {
        out += glyph->second;
        word.remove_prefix(glyph->first.size());
      } else {
        // Other characters are copied byte by byte, so a multi-byte one stays whole.
        out += word.front();
        word.remove_prefix(1);
      }
    }
  }
  return out;
}

}  // namespace cambrel::cli
