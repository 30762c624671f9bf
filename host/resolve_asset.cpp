/*
 * Turns a request path into a response by decoding it, trying a short list of table keys,
 * decompressing the entry found and choosing its type and policy. HTML takes a longer way than
 * other files: its text is repaired to valid UTF-8, its placeholders are replaced by nonces, and
 * the same nonces go into the policy together with the script hashes. Other files are delivered
 * byte for byte under a fixed policy. Failure to find or decompress an entry is returned as an
 * error.
 */
#include "host/resolve_asset.h"

#include "base/text.h"

#include <brotli/decode.h>
#include <sodium.h>

#include <array>
#include <vector>

namespace cambrel::host {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string extensionOf(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  // A dot before the last slash belongs to a folder, so "/dir.v2/file" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(key.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  // The table states the decompressed size, so the buffer is allocated once and the decoder cannot
  // write past it.
  std::string out(entry.size, '\0');
  std::size_t size = out.size();
  // An empty file compresses to a stream that still needs one byte of room to decode into.
  if (out.empty()) {
    std::uint8_t scratch = 0;
    size = 0;
    const auto r = BrotliDecoderDecompress(entry.brotli.size(), entry.brotli.data(), &size, &scratch);
    return r == BROTLI_DECODER_RESULT_SUCCESS ? std::optional<std::string>(std::string()) : std::nullopt;
  }
  const auto r = BrotliDecoderDecompress(entry.brotli.size(), entry.brotli.data(), &size,
                                         reinterpret_cast<std::uint8_t*>(out.data()));
  // A stream that decodes to fewer bytes than the table states also counts as damaged.
  if (r != BROTLI_DECODER_RESULT_SUCCESS || size != entry.size) return std::nullopt;
  return out;
}

// Every occurrence of the placeholder becomes its own fresh nonce.
std::vector<std::string> replaceNonces(std::string& text, std::string_view placeholder, const NonceSource& nonce) {
  std::vector<std::string> nonces;
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + nonces.back().size())) {
    // The search resumes after the inserted digits, so replaced text is not scanned again.
    nonces.push_back(std::to_string(nonce()));
    text.replace(at, placeholder.size(), nonces.back());
  }
  return nonces;
}

}  // namespace

std::uint64_t secureNonce() {
  std::uint64_t n = 0;
  randombytes_buf(&n, sizeof n);
  return n;
}

std::string decodeAssetPath(std::string_view path) {
  // Trimmed before decoding, so an escaped slash at the end survives: "/a%2F" gives "a/", while
  // "/a/" gives "a".
  if (endsWith(path, "/")) path.remove_suffix(1);
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both digits must exist and be hexadecimal; otherwise the percent sign is kept as it is, as
    // in "/100%".
    if (path[i] == '%' && i + 2 < path.size() && hexValue(path[i + 1]) >= 0 && hexValue(path[i + 2]) >= 0) {
      bytes += static_cast<char>(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2]));
      i += 2;
    } else {
      bytes += path[i];
    }
  }
  // Repaired only after all escapes are decoded, because one character may span several of them,
  // as in "%C3%A9".
  std::string decoded = toValidUtf8(bytes);
  // Tested before the leading slash goes, so "//" ends up as an empty string and not as
  // "index.html".
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string contentTypeFor(std::string_view key, std::string_view bytes) {
  const std::string ext = extensionOf(key);
  if (ext == ".html") return "text/html";
  if (ext == ".js") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".json") return "application/json";
  if (ext == ".txt") return "text/plain";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".woff2") return "font/woff2";
  // Only keys without a known extension get here, so the leading bytes never overrule an
  // extension.
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
  if (bytes.starts_with("wOF2")) return "font/woff2";
  return "application/octet-stream";
}

Result<AssetResponse> resolveAsset(const AssetTable& table, const PagePolicy& policy, std::string_view path,
                                   const NonceSource& nonce) {
  const std::string decoded = decodeAssetPath(path);
  // The first match wins: "/docs" finds "/docs.html" when there is no "/docs". The last key makes
  // unknown addresses show the entry document, so a missing image also answers with HTML.
  const std::array<std::string, 4> tries = {"/" + decoded, "/" + decoded + ".html", "/" + decoded + "/index.html",
                                            "/index.html"};
  const AssetEntry* entry = nullptr;
  for (const std::string& key : tries) {
    if ((entry = table.find(key))) break;
  }
  if (!entry) return Error{"asset not found: " + decoded};

  std::optional<std::string> bytes = decompress(*entry);
  if (!bytes) return Error{"asset is damaged: " + std::string(entry->key)};

  AssetResponse response;
  response.key = entry->key;
  response.contentType = contentTypeFor(entry->key, *bytes);
  // Decided by the key of the entry found, not by the path asked for, so "/settings" gets the
  // page's policy.
  if (endsWith(entry->key, ".html")) {
    std::string text = toValidUtf8(*bytes);
    std::vector<std::string_view> scriptHashes(table.scriptHashes.begin(), table.scriptHashes.end());
    // Hashes for the whole table come first, then those of this document.
    for (std::string_view h : table.hashesOf(entry->key)) scriptHashes.push_back(h);
    ResponseSources sources;
    // Scripts are numbered before styles, and both must be replaced before the text moves into the
    // response.
    sources.scriptNonces = replaceNonces(text, kScriptNoncePlaceholder, nonce);
    sources.styleNonces = replaceNonces(text, kStyleNoncePlaceholder, nonce);
    sources.scriptHashes = scriptHashes;
    response.policy = responsePolicy(policy, sources);
    response.body = std::move(text);
  } else {
    response.policy = kAssetPolicy;
    response.body = std::move(*bytes);
  }
  return response;
}

}  // namespace cambrel::host
