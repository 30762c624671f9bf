// runOnContextWorker runs one job on a short-lived, named thread with an 8 MiB stack and waits for it;
// start-up builds the host context there. It reports only whether the thread could be made.
#pragma once

#include <cstddef>
#include <functional>

namespace cambrel::host {

inline constexpr std::size_t kContextWorkerStack = 8 * 1024 * 1024;
inline constexpr const char* kContextWorkerName = "cambrel-context";

bool runOnContextWorker(const std::function<void()>& job);

}  // namespace cambrel::host
