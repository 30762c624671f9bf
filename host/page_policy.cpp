/*
 * Turns the policy text into an ordered list of directives and back, so that additions work on
 * names and sources instead of on raw text. parse() puts names in lower case, and the later
 * lookups by exact name depend on that. withClosedFallbacks() and responsePolicy() each change
 * their own copy, so the caller's policy stays as it was.
 */
#include "host/page_policy.h"

#include <algorithm>

namespace cambrel::host {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !isSpace(text[j])) ++j;
    // Trailing space leaves i and j at the end, so no empty word is added.
    if (j > i) out.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

void extend(std::vector<Directive>& directives, std::string_view name, std::span<const std::string> nonces,
            std::span<const std::string_view> hashes) {
  if (nonces.empty() && hashes.empty()) return;
  auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
  // insert returns the new element's place, which stays right even when the vector moves to new
  // storage.
  if (it == directives.end()) it = directives.insert(directives.end(), Directive{std::string(name), {}});
  auto& sources = it->sources;
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) sources.emplace_back("'self'");
  for (const std::string& n : nonces) sources.push_back("'nonce-" + n + "'");
  for (std::string_view h : hashes) sources.emplace_back(h);
}

}  // namespace

Result<PagePolicy> PagePolicy::parse(std::string_view text) {
  PagePolicy policy;
  std::size_t start = 0;
  // With <=, the part after the last ";" is read even when empty: "a;" gives end 1, then start 2,
  // equal to the size, and an empty part that is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string> parts = words(text.substr(start, end - start));
    if (!parts.empty()) {
      std::string name = parts.front();
      // Lower case comes first, so "Img-Src" after "img-src" is caught as a repeat.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      for (const Directive& d : policy.directives) {
        if (d.name == name) return Error{"the page policy names " + name + " twice"};
      }
      policy.directives.push_back({std::move(name), {parts.begin() + 1, parts.end()}});
    }
    start = end + 1;
  }
  if (policy.directives.empty()) return Error{"the page policy is empty"};
  return policy;
}

std::string PagePolicy::text() const {
  std::string out;
  for (const Directive& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const std::string& s : d.sources) out += " " + s;
  }
  return out;
}

PagePolicy withClosedFallbacks(PagePolicy policy) {
  for (std::string_view name : {"base-uri", "object-src", "form-action"}) {
    const bool named = std::any_of(policy.directives.begin(), policy.directives.end(),
                                   [&](const Directive& d) { return d.name == name; });
    // A directive that is named keeps its sources, even wider ones; only absent ones are appended.
    if (!named) policy.directives.push_back({std::string(name), {"'none'"}});
  }
  return policy;
}

std::string responsePolicy(const PagePolicy& configured, const ResponseSources& sources) {
  // Nonces belong to one response, so they go into a copy.
  PagePolicy policy = configured;
  extend(policy.directives, "script-src", sources.scriptNonces, sources.scriptHashes);
  extend(policy.directives, "style-src", sources.styleNonces, sources.styleHashes);
  return policy.text();
}

}  // namespace cambrel::host
