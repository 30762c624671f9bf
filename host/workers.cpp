#include "host/workers.h"

namespace cambrel::host {

Workers::Workers(Platform& platform) : platform_(platform) {}

Workers::~Workers() { close(); }

bool Workers::start(Lane lane, Job job, Respond respond) {
  if (!shared_->open) return false;
  Slot& slot = slots_[static_cast<std::size_t>(lane)];
  if (slot.busy->load()) return false;
  // The previous job has posted its step and is at most returning: joining it is short.
  if (slot.thread.joinable()) slot.thread.join();
  const std::uint64_t id = nextId_++;
  shared_->pending.emplace(id, std::move(respond));
  slot.busy->store(true);
  slot.thread = std::jthread([this, id, job = std::move(job), busy = slot.busy](std::stop_token stop) {
    MainStep step = job(stop);
    // Free before the step is posted, so the reply's next command finds the lane open.
    busy->store(false);
    post([shared = shared_, id, step = std::move(step)] {
      const auto it = shared->pending.find(id);
      if (it == shared->pending.end()) return;
      Respond respond = std::move(it->second);
      shared->pending.erase(it);
      if (step) step(respond);
    });
  });
  return true;
}

void Workers::post(std::function<void()> task) {
  platform_.postToMain([shared = shared_, task = std::move(task)] {
    if (!shared->open) return;
    // Nothing may unwind into the platform's main loop.
    try {
      task();
    } catch (...) {
    }
  });
}

void Workers::close() {
  if (!shared_->open) return;
  shared_->open = false;
  for (Slot& slot : slots_) slot.thread.request_stop();
  for (Slot& slot : slots_) {
    if (slot.thread.joinable()) slot.thread.join();
  }
  // The page is going away with the shell: its pending calls get no answer.
  shared_->pending.clear();
}

}  // namespace cambrel::host
