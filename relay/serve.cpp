/*
 * Alternates between a GLib main loop and a worker thread that runs one round. startRound launches
 * the thread, which queues its report as an idle callback; onRoundFinished then joins the thread,
 * hands the report to the server and sets the timer that calls startRound again. That timer is set
 * only after a round has ended, so rounds do not overlap, and recordRound runs on the main thread
 * without a lock.
 */
#include "relay/serve.h"

#include "relay/merge.h"

#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <random>
#include <thread>

namespace cambrel::relay {
namespace {

struct Schedule {
  const RelayConfig& config;
  std::filesystem::path dir;
  RelayServer& server;
  GMainLoop* loop = nullptr;
  std::thread worker;
  std::mt19937 random;
};

void startRound(Schedule& schedule);

struct Finished {
  Schedule* schedule;
  RoundReport report;
};

void printReport(const RoundReport& report) {
  const std::string when = isoTime(report.endedMs);
  for (const std::string& line : logLines(report)) std::printf("%s %s\n", when.c_str(), line.c_str());
  std::fflush(stdout);
}

gboolean onRoundFinished(gpointer data) {
  std::unique_ptr<Finished> finished(static_cast<Finished*>(data));
  Schedule& schedule = *finished->schedule;
  // Queuing this callback is the thread's last act, so the join hardly waits. It must come before
  // startRound assigns the next thread, because assigning over a joinable std::thread terminates
  // the process.
  if (schedule.worker.joinable()) schedule.worker.join();
  printReport(finished->report);
  schedule.server.recordRound(finished->report);
  const double interval = schedule.config.intervalMinutes * 60.0;
  std::uniform_real_distribution<double> jitter(-0.1 * interval, 0.1 * interval);
  // For intervalMinutes = 30 the interval is 1800 s and the jitter up to 180 s either way, so the
  // delay lies between 1620 and 1980 s; it never drops below one second.
  const auto seconds = static_cast<guint>(std::max(1.0, interval + jitter(schedule.random)));
  g_timeout_add_seconds(seconds, [](gpointer s) {
    startRound(*static_cast<Schedule*>(s));
    return G_SOURCE_REMOVE;
  }, &schedule);
  return G_SOURCE_REMOVE;
}

void startRound(Schedule& schedule) {
  schedule.worker = std::thread([&schedule] {
    auto* finished = new Finished{&schedule, runRound(schedule.config, schedule.dir, wallClockMs)};
    g_idle_add(onRoundFinished, finished);
  });
}

gboolean onStopSignal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int runServe(const RelayConfig& config, const std::filesystem::path& dir, const ListenOptions& listen) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  RelayServer server(config, dir);
  auto port = server.listen(listen);
  if (!port) {
    std::fprintf(stderr, "cambrel-relay: %s\n", port.error().message.c_str());
    return 1;
  }
  const bool tls = !listen.tlsCertificate.empty();
  std::printf("listening on %s://%s:%d\n", tls ? "https" : "http", listen.host.c_str(), *port);
  std::fflush(stdout);
  // The worker and the callbacks hold this object by reference, so it has to stay in place until
  // the join below.
  Schedule schedule{config, dir, server, g_main_loop_new(nullptr, FALSE), {}, std::mt19937(std::random_device{}())};
  g_unix_signal_add(SIGINT, onStopSignal, schedule.loop);
  g_unix_signal_add(SIGTERM, onStopSignal, schedule.loop);
  startRound(schedule);
  g_main_loop_run(schedule.loop);
  // A round under way ends within its sources' time limits; its report is dropped.
  if (schedule.worker.joinable()) schedule.worker.join();
  g_main_loop_unref(schedule.loop);
  return 0;
}

}  // namespace cambrel::relay
