/*
 * Parses minisign key and signature texts and verifies a release against them with libsodium.
 * verifyRelease drives the rest: it decodes both Base64 texts, parses them, has verifySignature
 * check the file and the trusted comment, and only then reads the signed version out of that
 * comment. The first failing step ends the check with its own error text. No state is kept between
 * calls, and functions that use libsodium's Base64 or signature calls run sodium_init first, which
 * may be repeated.
 */
#include "host/updater/minisign.h"

#include "host/updater/semver.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace cambrel::updater {
namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";

// Splits on newlines and drops a carriage return before each, so files with Windows line ends
// parse the same. A final newline adds no empty last line: "hello\n" gives one line. The views
// point into the text, which must outlive them.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

Result<std::vector<std::uint8_t>> base64Bytes(std::string_view text) {
  if (sodium_init() < 0) return Error{"the signature library could not start"};
  // Rounded up so that the output always fits: 56 characters give 45 bytes of room for the 42 of a
  // key.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // No characters are ignored and no end pointer is passed, so a stray space or trailing text
  // makes the whole decode fail.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return Error{"invalid Base64"};
  }
  out.resize(length);
  return out;
}

// Walks the tab-separated fields and returns what follows "version:" in the first that starts with
// it. In "timestamp:1\tversion:0.3.0" the first field is skipped with its tab and the second
// yields "0.3.0". The result is a view into the argument.
std::optional<std::string_view> versionField(std::string_view trustedComment) {
  while (true) {
    const auto tab = trustedComment.find('\t');
    const std::string_view field = trustedComment.substr(0, tab);
    if (field.starts_with("version:")) return field.substr(8);
    if (tab == std::string_view::npos) return std::nullopt;
    trustedComment.remove_prefix(tab + 1);
  }
}

std::string_view withoutV(std::string_view version) {
  while (!version.empty() && version.front() == 'v') version.remove_prefix(1);
  return version;
}

// Compares by semantic version when both sides parse, and falls back to exact text when either
// does not, so other version schemes still have to match.
bool sameVersion(std::string_view a, std::string_view b) {
  const auto x = parseSemVer(a);
  const auto y = parseSemVer(b);
  if (x && y) return compare(*x, *y) == 0;
  return a == b;
}

}  // namespace

Result<std::string> decodeBase64(std::string_view text) {
  auto bytes = base64Bytes(text);
  if (!bytes) return bytes.error();
  return std::string(bytes->begin(), bytes->end());
}

std::string encodeBase64(std::string_view text) {
  if (sodium_init() < 0) return {};
  // The encoded length counts a terminating NUL: six bytes of text need eight characters plus one,
  // and that one is dropped below.
  std::string out(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

Result<MinisignPublicKey> parsePublicKey(std::string_view fileText) {
  const auto lines = splitLines(fileText);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) return Error{"the update public key is malformed"};
  auto bytes = base64Bytes(lines[1]);
  // A key line decodes to 42 bytes: the two letters Ed, 8 bytes of key id and 32 of key. The size
  // is checked first, so the indexing and the copies below stay in bounds.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return Error{"the update public key is malformed"};
  }
  MinisignPublicKey key;
  std::memcpy(key.keyId.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

Result<MinisignSignature> parseSignature(std::string_view fileText) {
  const auto lines = splitLines(fileText);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return Error{"the update signature is malformed"};
  }
  auto line = base64Bytes(lines[1]);
  // The signature line is 74 bytes: two letters, 8 of key id and 64 of signature. The legacy Ed
  // form is let through here so that verifySignature can refuse it with a message that says why.
  if (!line || line->size() != 74 || (*line)[0] != 'E' || ((*line)[1] != 'D' && (*line)[1] != 'd')) {
    return Error{"the update signature is malformed"};
  }
  auto global = base64Bytes(lines[3]);
  if (!global || global->size() != 64) return Error{"the update signature is malformed"};
  MinisignSignature out;
  out.prehashed = (*line)[1] == 'D';
  std::memcpy(out.keyId.data(), line->data() + 2, 8);
  std::memcpy(out.signature.data(), line->data() + 10, 64);
  // Copied into a string because the line is only a view into the caller's text.
  out.trustedComment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::memcpy(out.globalSignature.data(), global->data(), 64);
  return out;
}

Result<std::string> verifySignature(std::span<const std::uint8_t> bytes, const MinisignPublicKey& key,
                                    const MinisignSignature& signature) {
  if (sodium_init() < 0) return Error{"the signature library could not start"};
  // The key id is no proof of anything; comparing it first gives a clearer error than a failed
  // signature would.
  if (signature.keyId != key.keyId) return Error{"the update was signed with another key than the trusted one"};
  if (!signature.prehashed) {
    return Error{"the update signature uses the legacy minisign format, which is not accepted; sign it prehashed"};
  }
  // The signature covers this 64-byte BLAKE2b hash, not the file itself, so length and algorithm
  // must match what the signer used.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) != 0) {
    return Error{"the update signature does not match the downloaded file"};
  }
  // The trusted comment is only trusted through the global signature over signature + comment.
  std::vector<std::uint8_t> signedComment(signature.signature.begin(), signature.signature.end());
  signedComment.insert(signedComment.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.globalSignature.data(), signedComment.data(), signedComment.size(),
                                  key.key.data()) != 0) {
    return Error{"the update signature's trusted comment has been altered"};
  }
  return signature.trustedComment;
}

Result<std::string> verifyRelease(std::span<const std::uint8_t> bytes, std::string_view publicKeyBase64,
                                  std::string_view signatureBase64, std::string_view announcedVersion) {
  auto keyText = decodeBase64(publicKeyBase64);
  if (!keyText) return Error{"the update public key is not valid Base64"};
  auto key = parsePublicKey(*keyText);
  if (!key) return key.error();
  auto signatureText = decodeBase64(signatureBase64);
  if (!signatureText) {
    return Error{"The update signature could not be decoded; it must be the contents of the release's .sig file as a "
                 "string"};
  }
  auto signature = parseSignature(*signatureText);
  if (!signature) return signature.error();
  auto comment = verifySignature(bytes, *key, *signature);
  if (!comment) return comment.error();

  // Read from the verified comment, so the version is one the key holder signed. Without this
  // check a genuine signature of an older release could be passed off under a newer version
  // number.
  const auto signedFor = versionField(*comment);
  if (!signedFor) {
    return Error{"The update signature does not specify the version it was signed for, which `requireSignedVersion` "
                 "requires. Re-sign and re-publish this release, or disable `requireSignedVersion`."};
  }
  if (!sameVersion(withoutV(*signedFor), withoutV(announcedVersion))) {
    return Error{"The update was signed for version " + std::string(*signedFor) +
                 " but the update endpoint announced version " + std::string(announcedVersion) +
                 ". The endpoint response may have been tampered with to force installing a different release."};
  }
  return comment;
}

}  // namespace cambrel::updater
