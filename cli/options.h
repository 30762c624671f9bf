// Reads the words after `cambrel` into one request: help, version, a calculation or the rates table.
// It checks only the shape of the words (known options, their values); whether a currency exists or
// an expression has a value is decided later, against the user's own table.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace cambrel::cli {

struct HelpRequest {};
struct VersionRequest {};

struct CalcRequest {
  std::string from;             // upper case; empty means the user's active currency
  std::vector<std::string> to;  // upper case, no repeats; empty means the user's list
  bool json = false;
  // The words joined with spaces, the display glyphs and "x" already turned into the expression
  // alphabet: "3 x 4" becomes "3 * 4".
  std::string expression;
  // "--on YYYY-MM-DD": at the relay's table of that day (or the last before it); checked later.
  std::string on;
};

struct RatesRequest {
  bool json = false;
  // Every code of the table in use, one a line (what shell completion offers).
  bool codes = false;
  std::string on;      // as calc's
  // "--series CODE": the code's daily rate in the active currency, between two days (empty: a year
  // up to today), as text, JSON or CSV.
  std::string series;
  std::string from;
  std::string to;
  bool csv = false;
};

// Refused words: a one-line message for standard error ("unknown option '--frm'").
struct UsageError {
  std::string message;
};

using Request = std::variant<HelpRequest, VersionRequest, CalcRequest, RatesRequest, UsageError>;

// `args` are the words after the program's name. "--help" or "-h" anywhere before "--" asks for help.
// Options may come before or after the expression; "--" ends them. A word such as "-5" or "-(2+3)"
// is part of the expression, not an option: only "-" or "--" followed by a letter is one.
Request parseArguments(const std::vector<std::string>& args);

// The keyboard's and the display's ways of writing an operator, in the expression alphabet:
// "x", "X" and "×" are "*", "÷" is "/", "−" (U+2212) is "-". Everything else is left for the
// evaluator to accept or name.
std::string expressionFromWords(const std::vector<std::string>& words);

}  // namespace cambrel::cli
