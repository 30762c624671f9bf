/*
 * Runs one command line from its words to an exit status. parseArguments turns the words into one
 * of several request types; refused words, help and version are answered at once, while calc and
 * rates first restore the saved record and then go to the matching answer function. The reply is
 * written to the two streams in one place. Every path that writes to standard output ends in the
 * same flush check, so its status also tells whether the answer got out.
 */
#include "cli/command_line.h"

#include "base/version.h"
#include "cli/answers.h"
#include "cli/https_module.h"
#include "cli/options.h"
#include "cli/past_answers.h"
#include "cli/saved_record.h"
#include "rates/rates_endpoint.h"
#include "services/icu_locale.h"
#include "state/relay_files.h"

#include <string_view>
#include <type_traits>
#include <utility>

namespace cambrel::cli {
namespace {

// The relay's files of past days; the network module is opened only if one must be fetched.
PastFiles pastFilesOf(const Environment& environment) {
  std::string address = environment.ratesAddress.empty() ? relayFileUrl(ratesEndpoint(), "") : environment.ratesAddress;
  // A getter supplied by the environment takes the place of the network module, and the CA bundle
  // is then not used here.
  return PastFiles(std::move(address), environment.cacheFolder,
                   environment.httpsGet ? environment.httpsGet : moduleGetter(environment.caBundle));
}

}  // namespace

// It must end in a newline: the help text continues straight after it, and so does the hint that
// follows a refused word.
std::string usageSynopsis() {
  return "Usage: cambrel [--help | --version]\n"
         "       cambrel calc [--from CODE] [--to CODE[,CODE...]] [--json] [--on DAY] EXPRESSION...\n"
         "       cambrel rates [--json | --codes] [--on DAY]\n"
         "       cambrel rates --series CODE [--from DAY] [--to DAY] [--json | --csv]\n";
}

std::string usageText() {
  return usageSynopsis() +
         "\n"
         "Without arguments, cambrel opens its window; cambrel --open EXPRESSION [--in CODE]\n"
         "opens it on that expression in that currency.\n"
         "\n"
         "Commands:\n"
         "  calc     work out EXPRESSION and convert it into your currencies; it takes\n"
         "           + - x / (or * \u00D7 \u00F7 \u2212), percent and parentheses: cambrel calc 120 + 15%\n"
         "  rates    show the rates table in use and the rates of your currencies\n"
         "\n"
         "Options:\n"
         "  --from CODE         the currency of EXPRESSION (default: your active currency)\n"
         "  --to CODE[,CODE]    the currencies to convert into (default: your list)\n"
         "  --json              print one JSON object, for scripts\n"
         "  --codes             (rates) print every code of the table, one a line\n"
         "  --on DAY            at the rates of DAY (YYYY-MM-DD), or of the last day before it\n"
         "                      that had rates, from the rates relay (kept for later offline use)\n"
         "  --series CODE       (rates) 1 CODE in your active currency, day by day, from --from\n"
         "                      (default: a year before --to) to --to (default: today)\n"
         "  --csv               (rates --series) print date,rate lines\n"
         "  -h, --help          show this help and exit\n"
         "  --version           show the version and exit\n"
         "\n"
         "Your list, rates, fees and own rates are those Cambrel saved; before its first run,\n"
         "the built-in rates table and the default list are used. The saved record is never written.\n";
}

std::string localeTagFromEnvironment(const char* lcAll, const char* lcNumeric, const char* lang) {
  std::string_view chosen;
  for (const char* value : {lcAll, lcNumeric, lang}) {
    // A variable set to the empty string counts as unset, so an empty LC_ALL lets LC_NUMERIC
    // decide.
    if (value && *value) {
      chosen = value;
      break;
    }
  }
  // Only the first set variable is considered. LC_ALL=POSIX with LANG=de_DE.UTF-8 gives "en-US",
  // not "de-DE", because a name without a language does not pass the choice on.
  return languageTagOfLocaleName(chosen).value_or("en-US");
}

int runCommandLine(const std::vector<std::string>& args, const Environment& environment, std::ostream& out,
                   std::ostream& err) {
  const Request request = parseArguments(args);
  if (const auto* usage = std::get_if<UsageError>(&request)) {
    // The message may quote a word of the command line, so it is made fit for the terminal before
    // printing.
    err << "cambrel: " << terminalSafe(usage->message) << "\n" << usageSynopsis() << "Run 'cambrel --help' for more.\n";
    return kExitUsage;
  }
  // A full disk or a closed pipe is a failure, never a silent success.
  const auto finish = [&](int status) {
    // Stream errors stick, so this single test after the flush also catches a write that failed
    // earlier. The failure replaces whatever status the answer had.
    if (out.flush()) return status;
    err << "cambrel: could not write the answer\n";
    return kExitRefused;
  };
  if (std::holds_alternative<HelpRequest>(request)) {
    out << usageText();
    return finish(0);
  }
  if (std::holds_alternative<VersionRequest>(request)) {
    out << "cambrel " << kProgramVersion << "\n";
    return finish(0);
  }

  IcuLocaleService locale(environment.localeTag);
  // The record is read only here, after help and version have returned, so those work whatever
  // state it is in. An environment without a reader counts as having no record.
  const SavedRecord record(environment.readRecord ? environment.readRecord() : std::nullopt, locale, environment.nowMs);
  // A reference into record, which must stay alive until the reply is built.
  const AppState& state = record.state();

  PastFiles past = pastFilesOf(environment);
  const Reply reply = std::visit(
      [&](const auto& r) -> Reply {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, CalcRequest>) {
          if (!r.on.empty()) return answerCalcOn(r, state, locale, past, environment.nowMs);
          return answerCalc(r, state, locale, environment.nowMs);
        } else if constexpr (std::is_same_v<T, RatesRequest>) {
          // A series is tested before a single day, so it wins if a request carries both.
          if (!r.series.empty()) return answerSeries(r, state, locale, past, environment.nowMs);
          if (!r.on.empty()) return answerRatesOn(r, state, locale, past, environment.nowMs);
          return answerRates(r, state, locale, environment.nowMs);
        } else {
          // std::visit needs a result for every alternative of the request, including those that
          // returned above.
          return Reply{kExitUsage, {}, "nothing to do\n"};
        }
      },
      request);
  // err supplies its own newline, so only the program's name is added.
  if (!reply.err.empty()) err << "cambrel: " << reply.err;
  out << reply.out;
  return finish(reply.status);
}

}  // namespace cambrel::cli
