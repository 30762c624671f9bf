/*
 * Recognises an installer by its first bytes and builds the command line that runs each kind. It
 * works on values alone: no file is opened and no program started. The caller passes the detected
 * kind's file to the matching command function and gets back a program with its argument list.
 * Only relaunch arguments are escaped here; paths and extra arguments go in as given.
 */
#include "host/updater/installer.h"

#include "host/updater/privileged_install.h"

#include <array>
#include <cstring>

namespace cambrel::updater {
namespace {

// The size is compared first, so input shorter than the mark is a plain mismatch and memcmp stays
// within the bytes.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// An empty argument needs quotes as well, or it would vanish from the command line.
bool needsQuotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos;
}

}  // namespace

Result<InstallerKind> detectInstallerKind(std::span<const std::uint8_t> bytes) {
  using namespace std::string_view_literals;
  // No mark is the beginning of another, so the order of these tests does not affect the result.
  if (startsWith(bytes, "PK\x03\x04"sv) || startsWith(bytes, "PK\x05\x06"sv) || startsWith(bytes, "PK\x07\x08"sv) ||
      startsWith(bytes, "PK00PK\x03\x04"sv)) {
    return InstallerKind::Zip;
  }
  // Windows programs in general start this way, so this tells an .exe from the other kinds but
  // does not prove that NSIS made it.
  if (startsWith(bytes, "MZ"sv)) return InstallerKind::Nsis;
  if (startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) return InstallerKind::Msi;
  if (startsWith(bytes, "!<arch>\ndebian-binary"sv)) return InstallerKind::Deb;
  return Error{"invalid updater binary format"};
}

// Adds spaces but no quotes, so the boundary of an argument that itself holds a space is lost
// unless it was escaped before.
std::string InstallerCommand::joinedArguments() const {
  std::string out;
  for (const std::string& argument : arguments) {
    if (!out.empty()) out += ' ';
    out += argument;
  }
  return out;
}

// Quotes are added only where needed, and inner ones are doubled: a b becomes "a b", and a"b
// becomes "a""b".
std::string escapeNsisArgument(std::string_view argument) {
  if (!needsQuotes(argument)) return std::string(argument);
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The result is placed inside a quoted property value, so even the surrounding quotes are doubled:
// a b becomes ""a b"".
std::string escapeMsiArgument(std::string_view argument) {
  // Inside the property's own double quotes a quote is written twice.
  std::string inner;
  for (const char c : argument) {
    if (c == '"') inner += "\"\"";
    else inner += c;
  }
  return needsQuotes(argument) ? "\"\"" + inner + "\"\"" : inner;
}

InstallerCommand nsisCommand(const std::string& installer, InstallMode mode,
                             const std::vector<std::string>& extraArguments,
                             const std::optional<std::vector<std::string>>& relaunchArguments) {
  InstallerCommand command{installer, {}};
  switch (mode) {
    case InstallMode::Passive: command.arguments.emplace_back("/P"); break;
    case InstallMode::Quiet: command.arguments.emplace_back("/S"); break;
    case InstallMode::BasicUi: break;
  }
  command.arguments.emplace_back("/UPDATE");
  // No list leaves out the restart switches, while an empty one still adds them: Passive with an
  // empty list gives /P /UPDATE /R /ARGS.
  if (relaunchArguments) {
    if (mode != InstallMode::BasicUi) command.arguments.emplace_back("/R");
    command.arguments.emplace_back("/ARGS");
    // These must directly follow /ARGS; the extra arguments come after them.
    for (const std::string& argument : *relaunchArguments) command.arguments.push_back(escapeNsisArgument(argument));
  }
  command.arguments.insert(command.arguments.end(), extraArguments.begin(), extraArguments.end());
  return command;
}

InstallerCommand msiCommand(const std::string& installer, InstallMode mode,
                            const std::vector<std::string>& extraArguments,
                            const std::optional<std::vector<std::string>>& relaunchArguments,
                            const std::optional<std::string>& systemRoot) {
  // With C:\Windows as the root this gives C:\Windows\System32\msiexec.exe.
  InstallerCommand command{systemRoot ? *systemRoot + "\\System32\\msiexec.exe" : "msiexec.exe", {}};
  // The package path has to come right after /i, which takes it as its value.
  command.arguments = {"/i", installer};
  switch (mode) {
    case InstallMode::Passive: command.arguments.emplace_back("/passive"); break;
    case InstallMode::Quiet: command.arguments.emplace_back("/quiet"); break;
    case InstallMode::BasicUi: command.arguments.emplace_back("/qb+"); break;
  }
  command.arguments.emplace_back("/promptrestart");
  command.arguments.insert(command.arguments.end(), extraArguments.begin(), extraArguments.end());
  if (relaunchArguments) {
    command.arguments.emplace_back("AUTOLAUNCHAPP=True");
    std::string joined;
    for (const std::string& argument : *relaunchArguments) {
      if (!joined.empty()) joined += ' ';
      joined += escapeMsiArgument(argument);
    }
    // All relaunch arguments share this one property: --tab and a b give LAUNCHAPPARGS="--tab ""a
    // b""".
    command.arguments.push_back("LAUNCHAPPARGS=\"" + joined + "\"");
  }
  return command;
}

// The order is what the install helper reads from argv: package, signature, version. It exits with
// status 2 on any other number of arguments.
InstallerCommand debCommand(const std::string& package, const std::string& signatureBase64, const std::string& version) {
  return {std::string(kPkexec), {std::string(kInstallHelper), package, signatureBase64, version}};
}

}  // namespace cambrel::updater
