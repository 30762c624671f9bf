// The terminal at past days against a real HTTPS relay on loopback: a folder the relay's own backfill
// made from an ECB history fixture, served with a throw-away CA, fetched through the network module
// the shipped program opens, and cached in the terminal's own folder.
#include "cli/command_line.h"

#include "rates/civil_day.h"
#include "rates/timestamp.h"
#include "relay/backfill.h"
#include "tests/support/files.h"
#include "tests/support/served_ecb_history.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace cambrel::cli {
namespace {

namespace fs = std::filesystem;

// The rates here are far from the ECB's on purpose of the checks: at 0.5 EUR per USD, 84.50 EUR
// would be 169 USD, not the 89.56 expected below, so an answer taken from the saved table instead
// of the past day's fails. The active EUR is also the currency the series are priced in.
constexpr const char* kRecord =
    R"({"state":{"currencies":["EUR","USD","JPY","GBP"],"active":"EUR","rates":{"base":"USD","updatedAt":"2023-01-10T06:00:00.000Z","source":"Today's relay","rates":{"USD":1,"EUR":0.5,"JPY":100,"GBP":0.25}}},"version":1})";

struct Answer {
  int status = 0;
  std::string out;
  std::string err;
};

class PastDays : public ::testing::Test {
 protected:
  // Runs once for the suite, so all its tests read one backfilled folder. The backfill gets kNow
  // as its clock, the same moment run() gives the terminal, so both agree on which day is today.
  // Without the folder no test means anything, hence the abort.
  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    root_ = testing::servedEcbHistory("cambrel-cli-relay", "upstream/hist.xml");
    relay::RelayConfig config;
    config.sources = {testing::ecbSource(*root_, "upstream/hist.xml")};
    config.caBundle = root_->caBundle();
    if (!relay::runBackfill(config, *root_ / "relay", std::nullopt, [] { return kNow; }).ok) std::abort();
  }
  static void TearDownTestSuite() { root_.reset(); }
  // GoogleTest builds a new fixture for each test, so the counter is static: the folders become
  // cache-1, cache-2 and so on, and no test can be answered by copies another one left.
  void SetUp() override {
    cache_ = *root_ / ("cache-" + std::to_string(++runs_));
    address_ = root_->url("/files/relay");
  }

  // Each call builds its environment anew, as a separate start of the program would, so only the
  // files in cache_ carry over from one call to the next. address_ is read at each call, which
  // lets a test change the relay halfway.
  Answer run(std::vector<std::string> args) {
    Environment environment;
    environment.readRecord = [] { return std::optional<std::string>(kRecord); };
    environment.localeTag = "en-US";
    environment.nowMs = kNow;
    environment.ratesAddress = address_;
    environment.cacheFolder = cache_;
    environment.caBundle = root_->caBundle();
    std::ostringstream out, err;
    const int status = runCommandLine(args, environment, out, err);
    return {status, out.str(), err.str()};
  }

  // The sum is 1673366400000, which is 16:00 UTC on 10 January 2023. That makes the 10th today:
  // `--on 2023-01-10` is answered, while the 11th is refused as after today.
  static constexpr std::int64_t kNow = 1673337600000 + 8 * 3600000;  // 2023-01-10T08:00Z
  static inline std::unique_ptr<testing::ServedFolder> root_;
  static inline int runs_ = 0;
  fs::path cache_;
  std::string address_;
};


// 84.50 EUR on 4 January 2023 at the ECB's 1.0599 USD and 139.79 JPY per EUR.
const char* kCalcOnTheFourth =
    " 84.50 EUR\n"
    " 89.56 USD\n"
    "11,812 JPY\n"
    "Rates of Wed 4 Jan 2023 \u00B7 European Central Bank\n";

TEST_F(PastDays, AnswersAtTheDayNamingItAndThenOffline) {
  // The rows run in order on one cache, and the offline checks after the loop rely on the copies
  // they leave. The asked day carries its year only when the used day lies in another: "before Sun
  // 8 Jan" after 6 Jan 2023, but "before Sun 1 Jan 2023" after 30 Dec 2022.
  struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"calc", "--on", "2023-01-04", "--to", "EUR,USD,JPY", "84.50"}, 0, kCalcOnTheFourth, ""},
      {{"calc", "--on=2023-01-08", "--to", "USD", "1"}, 0,
       "1.05 USD\nRates of Fri 6 Jan 2023, the last before Sun 8 Jan \u00B7 European Central Bank\n", ""},
      {{"calc", "--on", "2023-01-01", "--to", "USD", "1"}, 0,
       "1.07 USD\nRates of Fri 30 Dec 2022, the last before Sun 1 Jan 2023 \u00B7 European Central Bank\n", ""},
      {{"rates", "--on", "2023-01-10"}, 0,
       "Rates of Mon 9 Jan 2023, the last before Tue 10 Jan \u00B7 European Central Bank\n"
       "5 currencies, per 1 USD:\n"
       "EUR  0.931272  Euro\nUSD         1  US Dollar\nJPY   131.403  Japanese Yen\nGBP  0.822593  British Pound\n",
       ""},
      {{"calc", "--on", "2022-12-27", "1"}, 1, "", "cambrel: the rates relay's past days begin on Wed 28 Dec 2022\n"},
      {{"rates", "--on", "2023-01-11"}, 1, "", "cambrel: 2023-01-11 is after today\n"},
      {{"calc", "--on", "2023-02-29", "1"}, 1, "",
       "cambrel: '2023-02-29' is not a day: write it as YYYY-MM-DD, such as 2024-03-14\n"},
  };
  for (const auto& c : cases) {
    // Every row needs at least three arguments, since args[2] is read unchecked.
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const Answer got = run(c.args);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
  }
  // The relay gone: what was looked at answers from the cache, the rest says why it cannot.
  address_ = "https://127.0.0.1:9";
  EXPECT_EQ(run({"calc", "--on", "2023-01-04", "--to", "EUR,USD,JPY", "84.50"}).out, kCalcOnTheFourth);
  // No row asked for the 7th. The row for Sunday the 8th used Friday the 6th, and that copy serves
  // here, so a copy answers for any asked day that falls back to it.
  EXPECT_EQ(run({"calc", "--on", "2023-01-07", "--to", "USD", "1"}).out,
            "1.05 USD\nRates of Fri 6 Jan 2023, the last before Sat 7 Jan \u00B7 European Central Bank\n");
  // The 5th has rates, but no row above used it, so there is no copy to fall back on.
  const Answer uncached = run({"calc", "--on", "2023-01-05", "1"});
  EXPECT_EQ(uncached.status, 1);
  // The reason inside the parentheses comes from the network layer and can vary, so only the text
  // on either side of it is compared.
  EXPECT_TRUE(uncached.err.starts_with("cambrel: cannot load the rates of 2023-01-05: the rates relay cannot be reached ("))
      << uncached.err;
  EXPECT_TRUE(uncached.err.ends_with(") and no copy is cached\n")) << uncached.err;
}

// The cache folder is new and empty here, unlike in the offline half of the test above, so nothing
// at all can be read from a copy.
TEST_F(PastDays, NoNetworkAndNoCacheIsRefused) {
  address_ = "https://127.0.0.1:9";
  const Answer got = run({"rates", "--on", "2023-01-04"});
  EXPECT_EQ(got.status, 1);
  EXPECT_TRUE(got.err.starts_with("cambrel: cannot load the rates of 2023-01-04: the rates relay cannot be reached"));
  EXPECT_EQ(got.out, "");
}

TEST_F(PastDays, SeriesOfACodeInTheActiveCurrency) {
  // 1 JPY in EUR is 1 over the ECB's JPY per EUR, to the eight digits the relay keeps per USD.
  const Answer csv = run({"rates", "--series", "jpy", "--from", "2022-12-30", "--to", "2023-01-05", "--csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  const struct {
    const char* day;
    double perEur;
  } jpy[] = {{"2022-12-30", 140.66}, {"2023-01-02", 139.93}, {"2023-01-04", 139.79}, {"2023-01-05", 140.99}};
  std::istringstream lines(csv.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "date,JPY in EUR");
  for (const auto& want : jpy) {
    SCOPED_TRACE(want.day);
    ASSERT_TRUE(std::getline(lines, line));
    // A day takes ten characters and its comma one, so the rate starts at index 11.
    EXPECT_EQ(line.substr(0, 11), std::string(want.day) + ",");
    // Multiplying back turns the check into a relative one. 1 over 140.66 is about 0.0071093, and
    // an error of 1e-9 in it becomes about 1.4e-7 in the product, just inside the tolerance.
    EXPECT_NEAR(std::stod(line.substr(11)) * want.perEur, 1, 2e-7);
  }
  // No line may be left over: 31 December, 1 January and 3 January lie in the range but have no
  // rates, and must not appear as empty or repeated rows.
  EXPECT_FALSE(std::getline(lines, line));

  // ISK begins on 4 January; the JSON answer lists only days with a rate.
  const auto json = nlohmann::json::parse(run({"rates", "--series", "ISK", "--from", "2022-12-28", "--to", "2023-01-09", "--json"}).out);
  EXPECT_EQ(json["code"], "ISK");
  EXPECT_EQ(json["in"], "EUR");
  EXPECT_EQ(json["step"], 1);
  // The four days are 4, 5, 6 and 9 January, the 7th and 8th being a weekend. A wrong size ends
  // the test here, before the entry at index 3 is read.
  ASSERT_EQ(json["rates"].size(), 4u);
  EXPECT_EQ(json["rates"][0][0], "2023-01-04");
  EXPECT_NEAR(json["rates"][0][1].get<double>() * 151.50, 1, 2e-7);
  EXPECT_EQ(json["rates"][3][0], "2023-01-09");
  // Croatia took the euro on 1 January 2023, so the range holds no HRK rate. That is a refusal
  // with status 1, not an empty series.
  const Answer gone = run({"rates", "--series", "HRK", "--from", "2023-01-02", "--to", "2023-01-09"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "cambrel: the rates relay has no rate of HRK in EUR from 2023-01-02 to 2023-01-09\n");
  EXPECT_EQ(run({"rates", "--series", "EUR", "--to", "2023-01-12"}).err, "cambrel: 2023-01-12 is after today\n");
}

// The same folder served by the relay's own server over HTTPS answers the same.
TEST_F(PastDays, AnswersFromTheRelaysOwnServer) {
  const fs::path certs = fs::path(root_->caBundle()).parent_path();
  const fs::path config = *root_ / "serve.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the child process opens it.
  std::ofstream(config) << R"({"sources":[{"name":"a","kind":"ecb-xml","url":")" + root_->url("/files/none.xml") +
                               R"(","timeoutMs":500}],"caBundle":")" + root_->caBundle() + "\"}";
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  const pid_t pid = ::fork();
  // The child's standard output becomes the pipe, and then the relay replaces the process. If that
  // fails, _exit leaves at once, so the copy never goes on running tests.
  if (pid == 0) {
    ::dup2(output[1], 1);
    const std::string dir = (*root_ / "relay").string();
    ::execl(CAMBREL_RELAY_BINARY, CAMBREL_RELAY_BINARY, "serve", "--config", config.c_str(), "--dir", dir.c_str(),
            "--listen", "127.0.0.1:0", "--tls-cert", (certs / "server.pem").c_str(), "--tls-key",
            (certs / "server.key").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(output[1]);
  // The parent has closed its own write end, so a server that dies before printing gives end of
  // file here instead of a read that waits forever.
  FILE* lines = ::fdopen(output[0], "r");
  char line[256] = {};
  int port = 0;
  // The server is started on port 0, so the system picks a free port and this line tells which.
  // Reading it also waits until the server says it is listening.
  const bool listening = std::fgets(line, sizeof line, lines) && std::sscanf(line, "listening on https://127.0.0.1:%d", &port) == 1;
  // A plain condition, not an assertion, because a fatal failure would return before the server is
  // stopped and waited for. The assertion on `listening` comes after that.
  if (listening) {
    address_ = "https://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(run({"calc", "--on", "2023-01-04", "--to", "EUR,USD,JPY", "84.50"}).out, kCalcOnTheFourth);
    const Answer series = run({"rates", "--series", "ISK", "--from", "2022-12-28", "--to", "2023-01-09", "--csv"});
    EXPECT_EQ(series.status, 0) << series.err;
    EXPECT_TRUE(series.out.starts_with("date,ISK in EUR\n2023-01-04,")) << series.out;
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  std::fclose(lines);
  ASSERT_TRUE(listening) << line;
}

TEST(PastFilesCache, KeepsTheDaysUsedLast) {
  // The process id keeps test runs at the same time apart; the folder is still emptied first, as
  // an id can come round again.
  const fs::path cache = fs::temp_directory_path() / ("cambrel-cli-cache-" + std::to_string(::getpid()));
  fs::remove_all(cache);
  int asked = 0;
  PastFiles files("https://relay.example", cache, [&](const std::string& url) -> Result<std::string> {
    ++asked;
    return "{\"url\":\"" + url + "\"}";
  });
  // Seventy days go in, ten more than are kept. The index is fetched after day 5, so by the end
  // sixty-four days are newer than it, and it survives only because trimming passes it over.
  for (int day = 0; day < 70; ++day) {
    ASSERT_TRUE(files.fetch("history/" + isoDay(19000 + day) + ".json", Lasting::ForGood));
    if (day == 5) {
      ASSERT_TRUE(files.fetch("history/index.json", Lasting::MayChange));
    }
  }
  std::size_t kept = 0;
  for (const auto& entry : fs::directory_iterator(cache / "history")) kept += entry.path().filename() != "index.json";
  EXPECT_EQ(kept, PastFiles::kMaxDays);
  EXPECT_TRUE(fs::exists(cache / "history/index.json"));
  EXPECT_TRUE(fs::exists(cache / "history" / (isoDay(19069) + ".json")));
  // A day kept for good is not asked again; one that may change is.
  asked = 0;
  ASSERT_TRUE(files.fetch("history/" + isoDay(19069) + ".json", Lasting::ForGood));
  ASSERT_TRUE(files.fetch("history/index.json", Lasting::MayChange));
  // The day came from its copy without a request. The index has a copy too, yet was asked for
  // again, which makes exactly one.
  EXPECT_EQ(asked, 1);
  fs::remove_all(cache);
}

}  // namespace
}  // namespace cambrel::cli
