// minisign signature checking for downloaded releases: reading the key and signature files and
// verifying bytes against them with libsodium. It never fetches or installs anything.
#pragma once

#include "base/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cambrel::updater {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED" (BLAKE2b-512 of the file) rather than the legacy "Ed"
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;  // without its "trusted comment: " prefix
  std::array<std::uint8_t, 64> globalSignature{};
};

// Standard Base64 with padding, as the settings and the manifest carry the files' texts.
Result<std::string> decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view text);

// The text of a .pub file: an untrusted comment line, then the Base64 key line.
Result<MinisignPublicKey> parsePublicKey(std::string_view fileText);
// The text of a .minisig file: untrusted comment, signature line, trusted comment, global signature.
Result<MinisignSignature> parseSignature(std::string_view fileText);

// Checks the key id, the signature over `bytes` (prehashed only: the legacy form signs the whole
// file unhashed and is refused) and the global signature over the trusted comment.
Result<std::string> verifySignature(std::span<const std::uint8_t> bytes, const MinisignPublicKey& key,
                                    const MinisignSignature& signature);

// The whole check of a download: `publicKeyBase64` and `signatureBase64` are the Base64 texts of the
// key and .minisig files; the trusted comment's "version:" must name `announcedVersion`.
Result<std::string> verifyRelease(std::span<const std::uint8_t> bytes, std::string_view publicKeyBase64,
                                  std::string_view signatureBase64, std::string_view announcedVersion);

}  // namespace cambrel::updater
