// Keys made and files signed by the minisign program itself in a scratch folder, so that the
// updater is held to what the signing tool really writes. `key` names key.pub and key.key there.
#pragma once

#include "host/updater/minisign.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

#include <string>

namespace cambrel::testing {

inline void makeMinisignKey(const ScratchFolder& dir, const std::string& key) {
  dir.run("minisign -G -W -p " + key + ".pub -s " + key + ".key");
}

// The Base64 of key.pub, as the updater's settings hold the trusted key.
inline std::string minisignPublicKey(const ScratchFolder& dir, const std::string& key) {
  return updater::encodeBase64(readFile(dir / (key + ".pub")));
}

// The Base64 of the signature of `file` by `key` with the trusted comment `comment`.
inline std::string minisignSignature(const ScratchFolder& dir, const std::string& key, const std::string& file,
                                     const std::string& comment, const std::string& flags = "") {
  dir.run("minisign -S " + flags + " -s " + key + ".key -m " + file + " -x " + file + ".minisig -t '" + comment + "'");
  return updater::encodeBase64(readFile(dir / (file + ".minisig")));
}

}  // namespace cambrel::testing
