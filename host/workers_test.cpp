/*
 * Exercises Workers with real threads and a fake platform whose main-thread tasks run when the
 * test pumps it through runUntil. Atomic flags hold a job at a known point, so the checks on a
 * busy lane and on closing do not depend on timing.
 */
#include "host/workers.h"

#include "tests/support/fake_platform.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cambrel::host {
namespace {

using namespace std::chrono_literals;
using testing::FakePlatform;

TEST(Workers, RunsOneJobPerLaneAndFinishesItOnTheMainThread) {
  FakePlatform platform;
  Workers workers(platform);
  std::vector<std::string> answers;
  const auto mainThread = std::this_thread::get_id();
  std::thread::id jobThread, stepThread;
  // Keeps the first job inside its loop until the test has seen the lane refuse a second one.
  std::atomic<bool> release = false;
  const auto respond = [&](CommandReply r) { answers.push_back(r.value.get<std::string>()); };
  ASSERT_TRUE(workers.start(Workers::Lane::Check, [&](std::stop_token) -> Workers::MainStep {
    jobThread = std::this_thread::get_id();
    while (!release) std::this_thread::sleep_for(1ms);
    return [&](const Respond& r) {
      stepThread = std::this_thread::get_id();
      r(CommandReply::failure("checked"));
    };
  }, respond));
  // The lane is taken; another lane is not.
  EXPECT_FALSE(workers.start(Workers::Lane::Check, [](std::stop_token) { return Workers::MainStep(); }, respond));
  EXPECT_TRUE(workers.start(Workers::Lane::Download, [](std::stop_token) -> Workers::MainStep {
    return [](const Respond& r) { r(CommandReply::failure("downloaded")); };
  }, respond));
  ASSERT_TRUE(platform.runUntil([&] { return answers.size() == 1; }));
  // The download started second yet answers first, while the check is still held: lanes do not
  // wait for each other.
  EXPECT_EQ(answers, std::vector<std::string>{"downloaded"});
  release = true;
  ASSERT_TRUE(platform.runUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[1], "checked");
  EXPECT_NE(jobThread, mainThread);
  // The job ran elsewhere, but its returned step must run on the thread that pumps the platform.
  EXPECT_EQ(stepThread, mainThread);
  // Free again once it has answered.
  EXPECT_TRUE(workers.start(Workers::Lane::Check, [](std::stop_token) { return Workers::MainStep(); }, respond));
}

TEST(Workers, CloseStopsAndJoinsRunningJobsAndDropsWhatTheyPost) {
  FakePlatform platform;
  auto workers = std::make_unique<Workers>(platform);
  std::atomic<bool> started = false, stopped = false;
  bool answered = false, delivered = false;
  // The job posts through this plain pointer. It stays valid because close() joins the job before
  // the object is reset.
  Workers* raw = workers.get();
  ASSERT_TRUE(workers->start(Workers::Lane::Download, [&, raw](std::stop_token stop) -> Workers::MainStep {
    started = true;
    while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
    stopped = true;
    // Posted after the stop request, when close() has already marked the workers closed, so the
    // task must be dropped when its turn comes.
    raw->post([&] { delivered = true; });
    return [&](const Respond&) { answered = true; };
  }, [&](CommandReply) { answered = true; }));
  while (!started) std::this_thread::sleep_for(1ms);
  workers->close();
  EXPECT_TRUE(stopped) << "close returns only after the job has ended";
  EXPECT_FALSE(workers->start(Workers::Lane::Check, [](std::stop_token) { return Workers::MainStep(); },
                              [&](CommandReply) { answered = true; }));
  // Destroyed before the platform is pumped again, so the queued tasks run without a Workers
  // object. They manage because they hold the shared state themselves.
  workers.reset();
  // The tasks it posted on its way out reach nothing.
  platform.runUntil([] { return false; }, 50ms);
  EXPECT_FALSE(answered);
  EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace cambrel::host
