// cambrel-verify-release <file> <latest.json> <minisign public key file>
// Checks a release the way the updater will: the manifest's Debian entry must name a signature that
// the key made over the file, for the manifest's version. Prints the trusted comment on success.
#include "host/updater/minisign.h"
#include "host/updater/update_manifest.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace cambrel::updater;
  if (argc != 4) {
    std::fputs("usage: cambrel-verify-release <file> <latest.json> <public key file>\n", stderr);
    return 2;
  }
  const std::string file = readFile(argv[1]);
  auto manifest = parseUpdateManifest(readFile(argv[2]));
  if (!manifest) {
    std::fprintf(stderr, "manifest: %s\n", manifest.error().message.c_str());
    return 1;
  }
  auto chosen = chooseDownload(*manifest, UpdateTarget{"linux", "x86_64", "deb"});
  if (!chosen) {
    std::fprintf(stderr, "manifest: %s\n", chosen.error().message.c_str());
    return 1;
  }
  const std::string keyBase64 = encodeBase64(readFile(argv[3]));
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  auto verified = verifyRelease(bytes, keyBase64, chosen->download.signature, manifest->version);
  if (!verified) {
    std::fprintf(stderr, "signature: %s\n", verified.error().message.c_str());
    return 1;
  }
  std::printf("%s\n", verified->c_str());
  return 0;
}
