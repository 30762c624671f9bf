// PagePolicy is the content security policy configured for the interface, kept as ordered directives.
// responsePolicy() derives the header of one HTML response from it; neither touches the document.
#pragma once

#include "base/result.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::host {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
  bool operator==(const Directive&) const = default;
};

struct PagePolicy {
  std::vector<Directive> directives;

  // "default-src 'self'; img-src 'self' data:" -> two directives. Fails on an empty policy or a repeated
  // directive, both of which would make the policy mean something other than it reads.
  static Result<PagePolicy> parse(std::string_view text);
  // Directives joined by "; ", sources by single spaces.
  std::string text() const;
};

// The policy of every response that is not one of the interface's HTML documents: opened as a
// document ("/flags/us.svg" in the address bar), it may load and run nothing.
inline constexpr std::string_view kAssetPolicy = "default-src 'none'";

// The configured policy with base-uri, object-src and form-action set to 'none' where it does not name
// them: default-src covers neither a <base> nor a form's target, and the interface uses no plug-ins.
PagePolicy withClosedFallbacks(PagePolicy policy);

// What one HTML response adds to the configured policy.
struct ResponseSources {
  std::span<const std::string_view> scriptHashes;
  std::vector<std::string> scriptNonces;
  std::span<const std::string_view> styleHashes;
  std::vector<std::string> styleNonces;
};

// When a document has nonces or hashes of a kind, that kind's directive (script-src, style-src) gets
// 'self' unless present, then "'nonce-…'" per nonce, then the hashes; a missing directive is created.
std::string responsePolicy(const PagePolicy& configured, const ResponseSources& sources);

}  // namespace cambrel::host
