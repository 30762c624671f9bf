// search_bench DATA_HOME: starts a private session bus whose service file starts the real search
// service with DATA_HOME as its data folder, then measures with GDBus, as GNOME Shell asks:
//  - the first search: the bus starts the service, which reads the record and answers;
//  - each query (GetInitialResultSet and GetResultMetas for its results), median and 95th percentile;
//  - a term that is no sum;
//  - the bus's own answer (GetId), the floor of any round trip.
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The name calls are sent to, and also the service file's name, its Name line and the owner whose
// process is measured. It must be the name the started program claims, or the bus cannot hand it
// the waiting call.
constexpr const char* kBus = "app.cambrel.cambrel.SearchProvider";
constexpr const char* kPath = "/app/cambrel/cambrel/SearchProvider";
constexpr const char* kInterface = "org.gnome.Shell.SearchProvider2";
constexpr int kRuns = 200;
// Compared with the slowest median; a miss changes only the printed verdict, not the exit status.
constexpr double kGoalMs = 10;

double sinceMs(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy and takes the value at the truncated position, without interpolation: of 200
// values, 0.5 gives 99.5, so index 99, and 0.95 gives 189.05, so index 189. The values must not be
// empty, since size() - 1 would wrap.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Passes the whole term as a single word, spaces included, so "100 usd in jpy" is an array of one
// string. The result is a floating reference, which the g_variant_new around it takes over.
GVariant* strv(const std::string& term) {
  const gchar* words[] = {term.c_str(), nullptr};
  return g_variant_new_strv(words, -1);
}

// One search as the shell makes it; the number of results.
std::size_t search(GDBusConnection* bus, const std::string& term) {
  // The first call to the name also waits for the service to start, within the 30 second limit. An
  // error or a reply of another type gives null, counted as 0 results.
  GVariant* ids = g_dbus_connection_call_sync(bus, kBus, kPath, kInterface, "GetInitialResultSet",
                                              g_variant_new("(@as)", strv(term)), G_VARIANT_TYPE("(as)"),
                                              G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
  if (!ids) return 0;
  GVariant* list = g_variant_get_child_value(ids, 0);
  const std::size_t count = g_variant_n_children(list);
  // Without results there is nothing to describe, so such a term costs one round trip instead of
  // two.
  if (count > 0) {
    GVariant* metas = g_dbus_connection_call_sync(bus, kBus, kPath, kInterface, "GetResultMetas",
                                                  g_variant_new("(@as)", list), nullptr, G_DBUS_CALL_FLAGS_NONE, 30000,
                                                  nullptr, nullptr);
    if (metas) g_variant_unref(metas);
  } else {
    g_variant_unref(list);
  }
  g_variant_unref(ids);
  return count;
}

// Asks the bus which process owns the name, then reads a line of its /proc status, such as "VmRSS:
// 5120 kB": stol skips the blanks after the colon and stops before the unit, giving 5120. Gives -1
// when the name has no owner or the field is absent.
long serviceKiB(GDBusConnection* bus, const char* field) {
  GVariant* pid = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "GetConnectionUnixProcessID", g_variant_new("(s)", kBus),
                                              G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!pid) return -1;
  guint32 value = 0;
  g_variant_get(pid, "(u)", &value);
  g_variant_unref(pid);
  std::ifstream status("/proc/" + std::to_string(value) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: search_bench DATA_HOME\n");
    return 2;
  }
  char pattern[] = "/tmp/cambrel-search-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = pattern;
  // The temporary streams close at the end of their statements, so both files are complete before
  // the daemon reads them.
  std::ofstream(root + "/" + kBus + ".service") << "[D-BUS Service]\nName=" << kBus << "\nExec=" << CAMBREL_SEARCH_PROVIDER
                                                << " --idle-seconds 300\n";
  std::ofstream(root + "/bus.conf") << "<busconfig><type>session</type><listen>unix:dir=" << root << "</listen><servicedir>"
                                    << root << "</servicedir><policy context='default'><allow send_destination='*'/>"
                                    << "<allow receive_sender='*'/><allow own='*'/></policy></busconfig>";
  int fds[2];
  if (pipe(fds) != 0) return 1;
  // Reaches the service through the daemon, whose environment is inherited by the programs it
  // starts.
  const std::string dataHome = std::string("XDG_DATA_HOME=") + argv[1];
  const std::string config = "--config-file=" + root + "/bus.conf";
  const pid_t daemon = fork();
  if (daemon == 0) {
    // The daemon prints its address on descriptor 1, which is now the pipe to the parent.
    dup2(fds[1], 1);
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, 2);
    const char* envp[] = {dataHome.c_str(), "LANG=en_US.UTF-8", "PATH=/usr/bin:/bin", nullptr};
    execle("/usr/bin/dbus-daemon", "dbus-daemon", config.c_str(), "--print-address=1", "--nofork", nullptr, envp);
    // Reached only if execle fails; _exit leaves the parent's copied stdio buffers unflushed.
    _exit(127);
  }
  // With this copy open, the read below would never see the end of the pipe if the daemon died
  // without printing an address.
  close(fds[1]);
  std::string address;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
  close(fds[0]);

  // The message bus flag makes GDBus send the Hello that a bus requires before any other call.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  // Stays 1 if the connection fails, and the cleanup below still runs.
  int status = 1;
  if (bus) {
    auto start = std::chrono::steady_clock::now();
    // Must be the first call to the service's name, or the time would not include its start.
    const std::size_t first = search(bus, "100");
    const double startMs = sinceMs(start);

    const std::vector<std::string> terms = {"100", "84.50 eur", "120+15% usd", "100 usd in jpy", "5000 yen", "hello"};
    std::printf("desktop search service, %d searches of each term (returning user: 10 currencies, full history)\n", kRuns);
    std::printf("  first search, service started by the bus: %7.2f ms (%zu results)\n", startMs, first);
    double worst = 0;
    for (const std::string& term : terms) {
      std::vector<double> times;
      std::size_t count = 0;
      for (int i = 0; i < kRuns; ++i) {
        start = std::chrono::steady_clock::now();
        count = search(bus, term);
        times.push_back(sinceMs(start));
      }
      const double median = percentile(times, 0.5);
      // "hello" is the term that is no sum; its median is printed but kept out of the verdict.
      if (term != "hello") worst = std::max(worst, median);
      std::printf("  %-16s %2zu results  median %6.3f ms  p95 %6.3f ms\n", ("\"" + term + "\"").c_str(), count, median,
                  percentile(times, 0.95));
    }
    std::vector<double> floor;
    for (int i = 0; i < kRuns; ++i) {
      start = std::chrono::steady_clock::now();
      GVariant* id = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                 "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      // Taken before the reply is freed, so that only the round trip counts.
      floor.push_back(sinceMs(start));
      if (id) g_variant_unref(id);
    }
    const double floorMs = percentile(floor, 0.5);
    std::printf("  the bus's own answer (GetId):  median %6.3f ms\n", floorMs);
    // Read after all the searches, so the peak covers them.
    std::printf("  service memory: resident %ld KiB, peak %ld KiB\n", serviceKiB(bus, "VmRSS"), serviceKiB(bus, "VmHWM"));
    std::printf("  slowest query median / bus answer: %.1f\n", worst / floorMs);
    std::printf("GOAL each query answered (two round trips) in ≤ %.0f ms: slowest median %.3f ms %s\n", kGoalMs, worst,
                worst <= kGoalMs ? "met" : "NOT MET");
    status = 0;
    g_object_unref(bus);
  }
  kill(daemon, SIGTERM);
  // Waits for the daemon to end before its folder is taken away, and leaves no zombie.
  waitpid(daemon, nullptr, 0);
  std::remove((root + "/" + kBus + ".service").c_str());
  std::remove((root + "/bus.conf").c_str());
  // rmdir removes only an empty folder, so the files go first.
  rmdir(root.c_str());
  return status;
}
