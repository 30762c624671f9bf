/*
 * prepareInstaller finds the kind from the leading bytes, unpacks a ZIP archive and checks the
 * content again, then writes the result; installCommand later turns that result into a command
 * line. installsHere is the one platform test, used both to pick an archive entry and to accept
 * the final kind. Signatures are not looked at here, so the bytes must be verified before they
 * come in.
 */
#include "host/updater/install_file.h"

#include <zip.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace cambrel::updater {
namespace {

// Used in both directions: to match entry names in an archive and to name the file that is
// written.
std::string_view extensionOf(InstallerKind kind) {
  switch (kind) {
    case InstallerKind::Deb: return ".deb";
    case InstallerKind::Nsis: return ".exe";
    case InstallerKind::Msi: return ".msi";
    case InstallerKind::Zip: return ".zip";
  }
  return "";
}

// The first file of the archive that is an installer this build runs.
Result<std::vector<std::uint8_t>> installerFromZip(std::span<const std::uint8_t> bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It only borrows the bytes, so they must outlive the
  // archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) return Error{"the update archive cannot be read"};
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    // A failed open leaves the source with the caller. After a successful one the archive owns it,
    // and freeing it here as well would be a double free.
    zip_source_free(source);
    return Error{"the update archive cannot be read"};
  }
  // Discarding closes the archive without writing anything, on every return below.
  std::unique_ptr<zip_t, decltype(&zip_discard)> owner(archive, &zip_discard);
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    // An entry without a stated size is passed over, because the size decides both the limit check
    // and the buffer.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) continue;
    const std::string_view name = stat.name ? stat.name : "";
    bool wanted = false;
    for (const InstallerKind kind : {InstallerKind::Deb, InstallerKind::Nsis, InstallerKind::Msi}) {
      // Only the end of the name counts, in exact case: "pkg/a.deb" matches where Debian packages
      // install, "a.DEB" does not.
      if (installsHere(kind) && name.ends_with(extensionOf(kind))) wanted = true;
    }
    if (!wanted) continue;
    // The download itself was capped, but a zip's stated size is not to be trusted.
    if (stat.size > 512ull * 1024 * 1024) return Error{"the installer in the update archive is too large"};
    std::vector<std::uint8_t> out(stat.size);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file) return Error{"the update archive cannot be read"};
    const zip_int64_t read = zip_fread(file, out.data(), out.size());
    zip_fclose(file);
    // A short read is an error too, so a truncated entry never passes as a whole installer.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return Error{"the update archive cannot be read"};
    return out;
  }
  return Error{"binary for the current target not found in the archive"};
}

}  // namespace

bool installsHere(InstallerKind kind) {
#if defined(_WIN32)
  return kind == InstallerKind::Nsis || kind == InstallerKind::Msi;
#else
  return kind == InstallerKind::Deb;
#endif
}

// On success the caller owns the new directory and has to remove it after use.
Result<PreparedInstaller> prepareInstaller(std::span<const std::uint8_t> bytes, std::string_view version) {
  auto kind = detectInstallerKind(bytes);
  if (!kind) return kind.error();
  std::vector<std::uint8_t> unzipped;
  if (*kind == InstallerKind::Zip) {
    auto inner = installerFromZip(bytes);
    if (!inner) return inner.error();
    unzipped = std::move(inner).value();
    // From here on the span points into unzipped, which is declared outside this block so that it
    // lives until the file is written.
    bytes = unzipped;
    // The entry was chosen by name only, so its content is examined again: "x.deb" starting with
    // "MZ" comes out as Nsis and is refused below on a Debian build. An archive inside an archive
    // is refused, which keeps unpacking to one level.
    kind = detectInstallerKind(bytes);
    if (!kind || *kind == InstallerKind::Zip) return Error{"binary for the current target not found in the archive"};
  }
  if (!installsHere(*kind)) return Error{"the update's installer is not one this system can run"};

  // mkdtemp makes the directory 0700: no other user can swap the file between writing and running it.
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("Cambrel-" + std::string(version) + "-updater-XXXXXX")).string();
  // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) return Error{"cannot make a private folder for the installer"};
  PreparedInstaller out{pattern, {}, *kind};
  out.file = out.directory / ("Cambrel-" + std::string(version) + "-installer" + std::string(extensionOf(*kind)));
  // O_EXCL and O_NOFOLLOW refuse a name that already exists or is a symbolic link; O_CLOEXEC keeps
  // the descriptor out of programs started meanwhile.
  const int fd = ::open(out.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Error{"cannot write the installer"};
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked, so the loop continues from where it stopped. After an
    // error the total stays short, which the check below reports.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // fsync brings out disk errors that write had not yet seen.
  const bool ok = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    // The overload with an error code does not throw, so a failed clean-up cannot hide the write
    // error.
    std::error_code ignored;
    std::filesystem::remove_all(out.directory, ignored);
    return Error{"cannot write the installer"};
  }
  return out;
}

InstallerCommand installCommand(const PreparedInstaller& installer, const UpdaterSettings& settings,
                                const std::string& signatureBase64, const std::string& version) {
  switch (installer.kind) {
    case InstallerKind::Nsis:
      // An empty list is not the same as no list: it asks for a restart without arguments.
      return nsisCommand(installer.file.string(), settings.installMode, settings.installerArguments,
                         std::vector<std::string>{});
    case InstallerKind::Msi: {
      // getenv returns null when the variable is unset, and a string must not be built from that;
      // msiCommand then uses the bare program name.
      const char* root = std::getenv("SYSTEMROOT");
      return msiCommand(installer.file.string(), settings.installMode, settings.installerArguments,
                        std::vector<std::string>{}, root ? std::optional<std::string>(root) : std::nullopt);
    }
    case InstallerKind::Deb:
    // prepareInstaller never returns Zip; it is listed so that the switch names each kind.
    case InstallerKind::Zip:
      break;
  }
  return debCommand(installer.file.string(), signatureBase64, version);
}

}  // namespace cambrel::updater
