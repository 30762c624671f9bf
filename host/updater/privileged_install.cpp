/*
 * Installs a Debian package as a privileged step, from a file that an unprivileged caller names.
 * installVerifiedPackage compares versions, copies the file into a private folder, and runs the
 * signature, file kind and control data checks on that copy before handing it to the dpkg
 * callback. readDebControl and runDpkgInstall each start one child program with a fixed
 * environment and wait for it. The order matters: nothing is judged from the caller's file, since
 * it can change at any moment.
 */
#include "host/updater/privileged_install.h"

#include "host/updater/installer.h"
#include "host/updater/minisign.h"
#include "host/updater/semver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace cambrel::updater {
namespace {

// A package is at most what a download may be.
constexpr std::size_t kMaxPackageBytes = 256 * 1024 * 1024;

// Owns one descriptor and closes it on every way out; -1 means there is nothing to close. Must not
// be copied, as both copies would close the same number.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The bytes of a regular file, opened without following a link.
Result<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path) {
  // O_NOFOLLOW makes the open fail when the last path component is a link. O_NONBLOCK keeps a
  // named pipe without a writer from hanging the open, so that the check below can refuse it.
  Fd in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
  if (in.fd < 0) return Error{"the update package cannot be opened"};
  struct stat info {};
  // Asks about the open descriptor rather than the path, so the file checked is the file read even
  // if the name is replaced meanwhile.
  if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) return Error{"the update package is not a plain file"};
  if (static_cast<std::size_t>(info.st_size) > kMaxPackageBytes) return Error{"the update package is too large"};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(in.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{"the update package cannot be read"};
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Checked again while reading, because the file can grow after fstat reported its size.
    if (bytes.size() > kMaxPackageBytes) return Error{"the update package is too large"};
  }
  return bytes;
}

// mkdtemp creates a new folder with mode 0700 and writes its name into the pattern in place. The
// file's parent is therefore the folder the caller has to remove.
Result<std::filesystem::path> writePrivateCopy(const std::filesystem::path& root, std::span<const std::uint8_t> bytes) {
  std::string pattern = (root / "cambrel-update-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return Error{"cannot make a private folder for the update"};
  const std::filesystem::path file = std::filesystem::path(pattern) / "cambrel.deb";
  Fd out{::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
  if (out.fd < 0) return Error{"cannot write the private copy of the update"};
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take only part of the buffer, so the loop goes on from what was accepted.
    const ssize_t n = ::write(out.fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Error{"cannot write the private copy of the update"};
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(out.fd) != 0) return Error{"cannot write the private copy of the update"};
  return file;
}

// Strips a single v on purpose of strictness: "vv0.3.0" becomes "v0.3.0", which does not parse and
// is refused.
std::string_view withoutOneV(std::string_view version) {
  if (version.starts_with('v')) version.remove_prefix(1);
  return version;
}

}  // namespace

Result<std::string> installVerifiedPackage(const PrivilegedInstallRequest& request,
                                           const PrivilegedInstallSettings& settings) {
  if (settings.publicKeyBase64.empty()) return Error{"this build has no update key"};
  const auto offered = parseSemVer(withoutOneV(request.version));
  const auto installed = parseSemVer(settings.installedVersion);
  if (!offered || !installed) return Error{"the update's version is not a semantic version"};
  // With 0.2.0 installed, 0.3.0 goes on while 0.2.0 and 0.1.0 stop here, before any file is
  // touched.
  if (compare(*offered, *installed) <= 0) return Error{"the update is not newer than the installed version"};

  auto original = readRegularFile(request.package);
  if (!original) return original.error();
  auto copy = writePrivateCopy(settings.stagingRoot, *original);
  if (!copy) return copy.error();
  // Removes the private folder on each return below, whether dpkg ran or not. The error_code form
  // keeps the destructor from throwing.
  struct Cleanup {
    std::filesystem::path folder;
    ~Cleanup() {
      std::error_code e;
      std::filesystem::remove_all(folder, e);
    }
  } cleanup{copy->parent_path()};

  // What is checked and what dpkg reads is the copy no one else can write, never the user's file.
  auto copied = readRegularFile(*copy);
  if (!copied) return copied.error();
  auto verified = verifyRelease(*copied, settings.publicKeyBase64, request.signatureBase64, request.version);
  if (!verified) return verified.error();
  auto kind = detectInstallerKind(*copied);
  if (!kind || *kind != InstallerKind::Deb) return Error{"the update is not a Debian package"};
  // The signature says which release the maker meant; the control data says what dpkg would install.
  // A package of another name, or at another version (a downgrade signed long ago), is refused.
  auto control = readDebControl(*copy);
  if (!control) return control.error();
  if (control->package != kPackageName) return Error{"the update is the package " + control->package + ", not " + std::string(kPackageName)};
  const auto inside = parseSemVer(control->version);
  // The text must match exactly, so 0.3.0-1 or 1:0.3.0 does not pass for 0.3.0. The comparison
  // with the installed version is made again on the version dpkg would really use.
  if (control->version != withoutOneV(request.version) || !inside || compare(*inside, *installed) <= 0) {
    return Error{"the update holds version " + control->version + ", not the signed " + std::string(withoutOneV(request.version))};
  }
  // The callback must finish with the file before it returns, since the copy is removed on leaving
  // this function. A returned text means failure.
  if (auto error = settings.runDpkg(*copy)) return Error{*error};
  return std::string(request.version);
}

Result<DebControl> readDebControl(const std::filesystem::path& package) {
  int pipeEnds[2];
  // Close-on-exec keeps both pipe ends out of the child; the dup2 action below gives it just the
  // write end, as standard output.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return Error{"dpkg-deb could not be started"};
  Fd readEnd{pipeEnds[0]};
  Fd writeEnd{pipeEnds[1]};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string dpkgDeb(kDpkgDeb);
  // Two fields are asked for, so dpkg-deb prints them as "Name: value" lines, which the parser
  // below relies on.
  std::vector<char*> argv{const_cast<char*>(dpkgDeb.c_str()), const_cast<char*>("--field"),
                          const_cast<char*>(package.c_str()), const_cast<char*>("Package"),
                          const_cast<char*>("Version"), nullptr};
  char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char* envp[] = {path, nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, dpkgDeb.c_str(), &actions, nullptr, argv.data(), envp);
  // The parent's write end is closed next, because read reports the end only once no write end is
  // open. The exchange leaves -1 so that the destructor does not close it twice.
  posix_spawn_file_actions_destroy(&actions);
  ::close(std::exchange(writeEnd.fd, -1));
  if (spawned != 0) return Error{"dpkg-deb could not be started"};
  // Two short fields; anything longer is no control data of ours, but is read to the end so that
  // dpkg-deb never blocks on a full pipe.
  std::string out;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(readEnd.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out.size() < 65536) out.append(chunk, static_cast<std::size_t>(n));
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Error{"dpkg-deb could not be waited for"};
  }
  // Death by a signal counts as failure just like a non-zero exit, so partial output is not
  // parsed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Error{"the update's control data cannot be read"};
  DebControl control;
  std::size_t start = 0;
  // For "Package: cambrel\nVersion: 0.3.0\n" the first line ends at 16 and the next starts at 17;
  // each value begins after its nine-character label. A last line without a newline is read too.
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string_view line = std::string_view(out).substr(start, end - start);
    if (line.starts_with("Package: ")) control.package = line.substr(9);
    if (line.starts_with("Version: ")) control.version = line.substr(9);
    start = end + 1;
  }
  if (control.package.empty() || control.version.empty()) return Error{"the update's control data names no package or version"};
  return control;
}

// The child inherits standard input and output, but of the environment it gets only this fixed
// PATH. An empty result means dpkg exited with 0.
std::optional<std::string> runDpkgInstall(const std::filesystem::path& package) {
  const std::string dpkg(kDpkg);
  std::vector<char*> argv{const_cast<char*>(dpkg.c_str()), const_cast<char*>("-i"),
                          const_cast<char*>(package.c_str()), nullptr};
  char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char* envp[] = {path, nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, dpkg.c_str(), nullptr, nullptr, argv.data(), envp) != 0) {
    return "dpkg could not be started";
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return "dpkg could not be waited for";
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "dpkg did not install the update";
  return std::nullopt;
}

}  // namespace cambrel::updater
