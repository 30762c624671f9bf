// Starts tests/support/https_server.mjs on loopback with a throw-away CA, for tests of HTTPS clients.
// The server stops when this object goes (its standard input closes).
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace cambrel::testing {

// The constructor makes the certificates in a fresh temporary folder, forks a Node server and
// blocks until that reports its port, so a finished object can be asked for URLs at once. Two
// pipes join the processes: one carries the port line back, the other stays open as the server's
// input for the object's life. The destructor ends the server before it deletes the folder.
// Copying is disabled because one object owns the process, the pipe and the folder.
class TestHttpsServer {
 public:
  // `root` holds the files served under /files/.
  explicit TestHttpsServer(const std::filesystem::path& root) : dir_(makeDir()) {
    const std::string source = CAMBREL_SOURCE_DIR;
    const std::string make = source + "/tests/support/make_test_ca.sh '" + dir_.string() + "'";
    if (std::system(make.c_str()) != 0) throw std::runtime_error("cannot make the test CA");
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      // The child must drop its own copy of the write end, or its input would never reach end of
      // file when the parent closes its end.
      close(toChild[1]);
      close(fromChild[0]);
      const std::string script = source + "/tests/support/https_server.mjs";
      execlp("node", "node", script.c_str(), dir_.c_str(), root.c_str(), static_cast<char*>(nullptr));
      // Reached only if node cannot be started. _exit skips the parent's exit handlers and
      // buffered output copied by fork; the closed pipe then makes the parent's read fail.
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    stdin_ = toChild[1];
    FILE* out = fdopen(fromChild[0], "r");
    char line[64] = {};
    // Waits for the first line: "listening 8443" sets port_ to 8443, while end of file or other
    // text counts as a failed start.
    if (!out || !std::fgets(line, sizeof line, out) || std::sscanf(line, "listening %d", &port_) != 1) {
      throw std::runtime_error("the test HTTPS server did not start");
    }
    std::fclose(out);
  }
  ~TestHttpsServer() {
    close(stdin_);
    kill(pid_, SIGTERM);
    // Reaps the child, so that no zombie stays and the server is gone before its folder is.
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  std::string caBundle() const { return (dir_ / "ca.pem").string(); }
  int port() const { return port_; }

 private:
  static std::filesystem::path makeDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cambrel-ca-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    return pattern;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace cambrel::testing
