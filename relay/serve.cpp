/*
 * Runs rounds on a schedule thread, which prints each report and passes it to the server's health
 * state, while the main thread waits for a stop signal. The signals are blocked before the server
 * or the schedule starts a thread, because new threads inherit the mask. On a stop, the flag is
 * set under the mutex and the schedule is woken and joined; only then may the server go out of
 * scope, as the schedule uses it by reference.
 */
#include "relay/serve.h"

#include "relay/merge.h"

#include <csignal>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <random>
#include <thread>

namespace cambrel::relay {
namespace {

void printReport(const RoundReport& report) {
  const std::string when = isoTime(report.endedMs);
  for (const std::string& line : logLines(report)) std::printf("%s %s\n", when.c_str(), line.c_str());
  std::fflush(stdout);
}

}  // namespace

int runServe(const RelayConfig& config, const std::filesystem::path& dir, const ListenOptions& listen) {
  // The stop signals are taken by sigwait below, not by whichever thread they land on; a peer that
  // closes early must not end the process.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  RelayServer server(config, dir);
  auto port = server.listen(listen);
  if (!port) {
    std::fprintf(stderr, "cambrel-relay: %s\n", port.error().message.c_str());
    return 1;
  }
  const bool tls = !listen.tlsCertificate.empty();
  const bool v6 = listen.host.find(':') != std::string::npos;
  std::printf("listening on %s://%s%s%s:%d (%u connections at most)\n", tls ? "https" : "http", v6 ? "[" : "",
              listen.host.c_str(), v6 ? "]" : "", *port, server.connectionLimit());
  std::fflush(stdout);

  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread schedule([&] {
    std::mt19937 random(std::random_device{}());
    const double interval = config.intervalMinutes * 60.0;
    std::uniform_real_distribution<double> jitter(-0.1 * interval, 0.1 * interval);
    while (true) {
      const RoundReport report = runRound(config, dir, wallClockMs);
      printReport(report);
      server.recordRound(report);
      // Counted from the end of a round: with intervalMinutes 10, interval is 600 and the pause
      // falls between 540 and 660 seconds.
      const auto pause = std::chrono::duration<double>(std::max(1.0, interval + jitter(random)));
      std::unique_lock lock(mutex);
      // The predicate also catches a stop set while the round was still running, before this wait
      // began.
      if (wake.wait_for(lock, pause, [&] { return stopping; })) return;
    }
  });
  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  // A round under way ends within its sources' time limits.
  schedule.join();
  return 0;
}

}  // namespace cambrel::relay
