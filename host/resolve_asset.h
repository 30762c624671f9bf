// resolveAsset answers one request of the web view for the application origin: it maps the request
// path to an embedded file (with the fallbacks that make every in-page address show the interface),
// decompresses it and builds the response's policy: the page's for HTML, a closed one for the rest. It
// keeps nothing between requests.
#pragma once

#include "base/result.h"
#include "host/asset_table.h"
#include "host/page_policy.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::host {

// Stand-ins in a document for a fresh nonce per response, one nonce per occurrence.
inline constexpr std::string_view kScriptNoncePlaceholder = "__CAMBREL_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__CAMBREL_STYLE_NONCE__";

struct AssetResponse {
  std::string key;  // the table entry served, e.g. "/index.html" for "/settings"
  std::string contentType;
  std::string body;
  // The Content-Security-Policy header: the page's for HTML, kAssetPolicy for everything else, so that
  // a file opened as a document of the application origin runs no script.
  std::string policy;
};

// 64 bits from the system's secure random source; tests pass a counter instead.
using NonceSource = std::function<std::uint64_t()>;
std::uint64_t secureNonce();

// "/a%20b/" -> "a b": one trailing "/" dropped, percent escapes decoded (bytes that are not UTF-8
// become U+FFFD), one leading "/" dropped, and "" becomes "index.html".
std::string decodeAssetPath(std::string_view path);

// By extension, then by the leading bytes (PNG, WOFF2), else application/octet-stream.
std::string contentTypeFor(std::string_view key, std::string_view bytes);

Result<AssetResponse> resolveAsset(const AssetTable& table, const PagePolicy& policy, std::string_view path,
                                   const NonceSource& nonce = secureNonce);

}  // namespace cambrel::host
