// The shipped executable in the terminal, case by case from tests/cases/cli.json: each case runs
// `cambrel` with no display, a private data folder (holding the case's saved record, if any) and
// the case's locale, and compares the exit status and both outputs. After each run the data folder
// must hold exactly what it held before.
#include "base/version.h"
#include "cli/command_line.h"
#include "host/build_settings.h"
#include "host/record_copy.h"
#include "rates/built_in_rates.h"
#include "rates/formatting.h"
#include "rates/rates_document.h"
#include "services/icu_locale.h"
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace cambrel::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A status of -1 means the program never started. A run ended by a signal gives 128 plus its
// number, as shells do: signal 11 reads as 139.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// `fullDisk` puts standard output on /dev/full, where every write fails.
ProgramRun runProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                      const fs::path& scratch, bool fullDisk) {
  const fs::path outFile = fullDisk ? fs::path("/dev/full") : scratch / "stdout";
  const fs::path errFile = scratch / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // All cases share these two files, so truncating them keeps one case's output from showing up in
  // the next.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argStrings{CAMBREL_EXECUTABLE};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings;
  // The child receives these variables and nothing from the test's own environment, so the
  // developer's locale or display cannot change an answer.
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  std::vector<char*> argv;
  // These pointers lead into the strings, so the vector of strings must be complete first; adding
  // to it later could move them. Both pointer arrays end in null, as posix_spawn requires.
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, CAMBREL_EXECUTABLE, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    // Waiting comes before the files are read, so the output is complete by then.
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Reading /dev/full yields endless zero bytes, so its contents are never read back; such a case
  // sees empty output.
  run.out = fullDisk ? "" : testing::readFile(outFile);
  run.err = testing::readFile(errFile);
  return run;
}

// Whole seconds in UTC: the milliseconds are cut off and written as zeros, so 1500 gives
// 1970-01-01T00:00:01.000Z.
std::string isoTime(std::int64_t ms) {
  const std::time_t seconds = ms / 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  return std::string(text) + ".000Z";
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder
  // cannot loop forever. `from` must not be empty.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// "{{version}}", "{{usage}}", "{{synopsis}}", "{{builtInAge}}" and "{{hoursAgo:N}}" stand for what changes with the
// build and the day the test runs; `now` is taken once per case, so that the record and the expected
// answer name the same moment.
std::string expand(std::string text, std::int64_t now) {
  IcuLocaleService english("en-US");
  replaceAll(text, "{{version}}", kProgramVersion);
  replaceAll(text, "{{usage}}", usageText());
  replaceAll(text, "{{synopsis}}", usageSynopsis());
  // The built-in table's age is worded in English whatever locale the case runs in.
  replaceAll(text, "{{builtInAge}}", *relativeAge(builtInRates()->updatedAt, now, english));
  for (auto at = text.find("{{hoursAgo:"); at != std::string::npos; at = text.find("{{hoursAgo:")) {
    const auto end = text.find("}}", at);
    // 11 is the length of "{{hoursAgo:". In "{{hoursAgo:3}}" the closing braces start at 12, so
    // one character, "3", is read and all 14 are replaced by the time three hours before now.
    const int hours = std::stoi(text.substr(at + 11, end - at - 11));
    text.replace(at, end + 2 - at, isoTime(now - hours * 3600000LL));
  }
  return text;
}

// Every file under the folders with its contents.
std::map<std::string, std::string> snapshot(const fs::path& data, const fs::path& home) {
  // Keyed by path, so two snapshots compare equal whatever order the folders are listed in.
  // Folders get an entry too, which makes even a new empty one show up as a change.
  std::map<std::string, std::string> files;
  for (const fs::path& folder : {data, home}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      // A link (a damaged record stand-in such as /proc/self/mem) is kept by where it points.
      files[entry.path().string()] = entry.is_symlink()        ? "<link " + fs::read_symlink(entry.path()).string() + ">"
                                     : entry.is_regular_file() ? testing::readFile(entry.path())
                                                               : "<dir>";
    }
  }
  return files;
}

class CommandLineCases : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "data");
  }

  // The captured stdout and stderr go directly into this folder, beside home and data, so the
  // snapshots do not see them.
  testing::ScratchFolder root_{"cambrel-cli"};
};

TEST_F(CommandLineCases, TheExecutableAnswersEveryCase) {
  const Json table = testing::loadCases("cli.json");
  for (const Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const std::int64_t now = nowMs();
    // Each case starts from an empty data folder and no cache, so a record or a fetched file
    // cannot leak from the case before.
    fs::remove_all(root_ / "data");
    fs::remove_all(root_ / "home" / ".cache");
    fs::create_directories(root_ / "data");
    // No DISPLAY, no WAYLAND_DISPLAY: touching the toolkit would fail the run.
    std::map<std::string, std::string> env{{"HOME", (root_ / "home").string()},
                                           {"XDG_DATA_HOME", (root_ / "data").string()},
                                           {"PATH", "/usr/bin:/bin"}};
    if (c.contains("env")) {
      // A case's variable replaces the default of the same name or adds a new one.
      for (const auto& [name, value] : c["env"].items()) env[name] = value.get<std::string>();
    }
    if (c.contains("record")) {
      const Json& record = table["records"][c["record"].get<std::string>()];
      const fs::path file = root_ / "data" / std::string(host::settings::kIdentifier) / "state.json";
      fs::create_directories(file.parent_path());
      // A record given as a string is written as it stands, which lets a case hold text that is
      // not valid JSON; any other is dumped as JSON. The temporary stream closes at the end of the
      // statement, so the file is complete before the program starts.
      std::ofstream(file, std::ios::binary) << expand(record.is_string() ? record.get<std::string>() : record.dump(), now);
    } else if (c.contains("recordLink")) {
      const fs::path file = root_ / "data" / std::string(host::settings::kIdentifier) / "state.json";
      fs::create_directories(file.parent_path());
      fs::create_symlink(c["recordLink"].get<std::string>(), file);
    }
    if (c.contains("cache")) {
      const fs::path folder = root_ / "home" / ".cache" / std::string(host::settings::kIdentifier);
      for (const auto& [path, contents] : table["caches"][c["cache"].get<std::string>()].items()) {
        // A cache path may contain folders of its own, so they are made for each file.
        fs::create_directories((folder / path).parent_path());
        std::ofstream(folder / path, std::ios::binary) << contents.dump();
      }
    }
    // Taken after the record and cache are in place, so they count as part of what the run must
    // leave alone.
    const auto before = snapshot(root_ / "data", root_ / "home");

    const ProgramRun run = runProgram(c["args"].get<std::vector<std::string>>(), env, root_.path(), c.value("fullDisk", false));

    EXPECT_EQ(run.status, c["status"].get<int>());
    // An output the case does not mention is expected to be empty, not ignored. Expanding with the
    // same `now` as the record keeps the relative ages in step.
    EXPECT_EQ(run.out, expand(c.value("stdout", ""), now));
    EXPECT_EQ(run.err, expand(c.value("stderr", ""), now));
    EXPECT_EQ(snapshot(root_ / "data", root_ / "home"), before) << "the run changed the data folder or home";
  }
}

// The rows cover unset and empty variables, the order of precedence, encodings and modifiers cut
// off, and names that are no language. The long name in LC_ALL gives "en-US" although LANG holds a
// good one: the first set variable decides alone.
TEST(LocaleTag, ComesFromThePosixVariables) {
  struct {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    std::string_view want;
  } cases[] = {
      {nullptr, nullptr, nullptr, "en-US"},
      {nullptr, nullptr, "C", "en-US"},
      {nullptr, nullptr, "C.UTF-8", "en-US"},
      {"POSIX", nullptr, "de_DE.UTF-8", "en-US"},
      {nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
      {nullptr, nullptr, "de_DE@euro", "de-DE"},
      {"", "fr_CH.UTF-8", "de_DE.UTF-8", "fr-CH"},
      {"ja_JP.UTF-8", "fr_CH.UTF-8", "de_DE.UTF-8", "ja-JP"},
      {nullptr, nullptr, "pt", "pt"},
      {"xxxxxxxxxxxxxxxxxxxx", nullptr, "de_DE.UTF-8", "en-US"},
      {nullptr, nullptr, "xx_YYYYYYYYYYYYYYYYYYYYYYYYYYYY.UTF-8", "en-US"},
      {nullptr, nullptr, "de_DE\x1b[2J", "en-US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.want));
    EXPECT_EQ(localeTagFromEnvironment(c.lcAll, c.lcNumeric, c.lang), c.want);
  }
}

}  // namespace
}  // namespace cambrel::cli
