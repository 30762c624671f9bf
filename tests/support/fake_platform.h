// A Platform for tests: records what the commands and the shell core ask of the desktop instead of
// opening browsers, windows or installers, queues main-thread tasks until the test runs them, and
// keeps script evaluations and delayed tasks for the test to answer or fire.
#pragma once

#include "host/bridge_script.h"
#include "host/platform.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace cambrel::host::testing {

struct FakePlatform : Platform {
  std::vector<std::string> opened;
  std::vector<std::string> clipboard;
  int restarts = 0, drags = 0, toggles = 0;
  std::vector<std::pair<std::string, std::vector<std::string>>> installers;
  std::optional<std::string> installerError;
  std::optional<std::string> restartError;  // what restart() answers
  std::vector<std::string> installedBytes;  // what the package it was given held when it ran
  std::vector<std::string> languages{"en_GB.UTF-8", "en_GB", "en", "C"};
  // Scripts run in the page, each with the callback that takes its value's JSON text.
  std::vector<std::pair<std::string, std::function<void(std::optional<std::string>)>>> evaluations;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> delayed;
  std::vector<std::string> loaded;
  int windowsDestroyed = 0;

  std::optional<std::string> openWithDefaultHandler(const std::string& url) override {
    opened.push_back(url);
    return std::nullopt;
  }
  std::optional<std::string> restart() override {
    ++restarts;
    return restartError;
  }
  void startDragging() override { ++drags; }
  void toggleMaximize() override { ++toggles; }
  std::optional<std::string> writeClipboard(const std::string& text) override {
    clipboard.push_back(text);
    return std::nullopt;
  }
  void postToMain(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  std::optional<std::string> runInstaller(const std::string& file, const std::vector<std::string>& arguments) override {
    std::lock_guard lock(mutex_);
    installers.emplace_back(file, arguments);
    // The package is the first argument that names a file (the helper's), or the installer itself.
    std::string package = file;
    for (const std::string& a : arguments) {
      if (std::filesystem::is_regular_file(a)) {
        package = a;
        break;
      }
    }
    std::ifstream in(package, std::ios::binary);
    installedBytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return installerError;
  }

  std::vector<std::string> languageNames() const override { return languages; }
  void evaluateInPage(const std::string& script, std::function<void(std::optional<std::string>)> done) override {
    evaluations.emplace_back(script, std::move(done));
  }
  void postToMainAfter(std::chrono::milliseconds delay, std::function<void()> task) override {
    delayed.emplace_back(delay, std::move(task));
  }
  void loadPage(const std::string& uri) override { loaded.push_back(uri); }
  void destroyWindow() override { ++windowsDestroyed; }

  // The page functions called so far, read back out of the bridge's delivery scripts run in the page:
  // each callback id with its payload's JSON text.
  std::vector<std::pair<std::uint32_t, std::string>> pageCalls() const {
    const std::string call = "window." + std::string(kDeliverFunction) + "?.(";
    std::vector<std::pair<std::uint32_t, std::string>> calls;
    for (const auto& [script, done] : evaluations) {
      if (!script.starts_with(call) || !script.ends_with(')')) continue;
      const std::size_t comma = script.find(',', call.size());
      if (comma == std::string::npos) continue;
      calls.emplace_back(static_cast<std::uint32_t>(std::stoul(script.substr(call.size(), comma - call.size()))),
                         script.substr(comma + 1, script.size() - comma - 2));
    }
    return calls;
  }

  // Runs posted tasks on this (the "main") thread until `done` holds or the time runs out.
  template <class Done>
  bool runUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, end, [&] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace cambrel::host::testing
