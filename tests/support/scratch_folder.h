// Folders of a test's own on disk: a scratch folder made empty and removed again, and one served
// over HTTPS on loopback for tests of HTTPS clients.
#pragma once

#include "tests/support/https_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cambrel::testing {

class ScratchFolder {
 public:
  // A fresh folder under the temporary folder whose name starts with `prefix`; tests run side by
  // side never share one.
  explicit ScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Writes `bytes` to `name` inside the folder, making the folders on the way.
  void write(const std::filesystem::path& name, std::string_view bytes) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // Runs a shell command inside the folder with its output thrown away; the test fails if it does.
  void run(const std::string& command) const {
    const std::string line = "cd '" + path_.string() + "' && (" + command + ") >/dev/null 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << command;
  }

 private:
  std::filesystem::path path_;
};

// A scratch folder whose files are served under /files/. Starting the server makes a CA, so a suite
// shares one.
class ServedFolder : public ScratchFolder {
 public:
  explicit ServedFolder(const std::string& prefix) : ScratchFolder(prefix), server_(path()) {}

  std::string url(const std::string& path) const { return server_.url(path); }
  std::string caBundle() const { return server_.caBundle(); }
  int port() const { return server_.port(); }

 private:
  TestHttpsServer server_;
};

}  // namespace cambrel::testing
