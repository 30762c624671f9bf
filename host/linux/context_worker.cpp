/*
 * Runs one job on a new thread with its own stack size and blocks the caller until it ends.
 */
#include "host/context_worker.h"

#include <pthread.h>

namespace cambrel::host {

namespace {

void* runJob(void* job) {
  pthread_setname_np(pthread_self(), kContextWorkerName);
  (*static_cast<const std::function<void()>*>(job))();
  return nullptr;
}

}  // namespace

bool runOnContextWorker(const std::function<void()>& job) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool made = pthread_attr_setstacksize(&attr, kContextWorkerStack) == 0 &&
                    pthread_create(&thread, &attr, runJob, const_cast<std::function<void()>*>(&job)) == 0;
  pthread_attr_destroy(&attr);
  // False means the job never started, so the caller may still run it another way.
  if (!made) return false;
  // Joining keeps the borrowed job alive while the thread uses it.
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace cambrel::host
