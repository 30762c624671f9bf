// Workers runs the shell's background jobs (the updater's network steps and installs) on threads the
// shell owns, one job per lane at a time. A job gets a stop token and returns the step that finishes it
// on the main thread; the pending reply waits on the main thread until then. close() asks every job to
// stop, waits for them all and drops what they would still have posted, so nothing runs against a shell
// that is going away. It knows nothing of updates or of the window system.
#pragma once

#include "host/command_router.h"
#include "host/platform.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace cambrel::host {

class Workers {
 public:
  enum class Lane { Check, Download, Install };
  // Runs on the main thread with the reply the job's command is waiting for.
  using MainStep = std::function<void(const Respond&)>;
  using Job = std::function<MainStep(std::stop_token)>;

  explicit Workers(Platform& platform);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Main thread. Starts `job` on the lane's thread; false (and `respond` untouched) while the lane's
  // previous job still runs or once the workers are closed.
  bool start(Lane lane, Job job, Respond respond);
  // Any thread: runs `task` on the main thread unless the workers have been closed by then.
  void post(std::function<void()> task);
  // Main thread: stops and joins every job; later posts and steps are dropped. Idempotent.
  void close();

 private:
  struct Shared {
    bool open = true;  // main thread only
    std::map<std::uint64_t, Respond> pending;  // main thread only
  };
  struct Slot {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);
  };

  Platform& platform_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::array<Slot, 3> slots_;
  std::uint64_t nextId_ = 1;
};

}  // namespace cambrel::host
