/*
 * Turns the relay's JSON configuration into a RelayConfig, or into one refusal that names the
 * member at fault. loadConfig reads the file's bytes, parseConfig checks them, and a Reader copies
 * each object's members over the defaults the structs already hold, so an absent optional member
 * keeps its default. A Reader remembers its first refusal and lets later checks run on. Its error
 * must therefore be looked at before the values are used, once per source and once for the top
 * level.
 */
#include "relay/config.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace cambrel::relay {
namespace {

using Json = nlohmann::json;

std::string shown(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// Holds a reference to the parsed object, so the JSON root must outlive it.
struct Reader {
  const Json& object;
  std::string where;
  std::optional<Error> error;

  // Only the first refusal is kept, so callers need no check between members. An empty `where`
  // gives "jumpPercent: …", a filled one "sources[0].url: …".
  void fail(std::string_view member, std::string_view why) {
    if (!error) error = Error{(where.empty() ? "" : where + ".") + std::string(member) + ": " + std::string(why)};
  }
  template <typename T>
  void number(const char* member, T& out, double least, double most) {
    auto it = object.find(member);
    if (it == object.end()) return;
    // The type is tested first because get<double> throws on a string. Both bounds are allowed
    // values.
    if (!it->is_number() || it->get<double>() < least || it->get<double>() > most) {
      fail(member, "must be a number from " + shown(least) + " to " + shown(most));
      return;
    }
    // The range was checked as a double before this conversion, so a negative number never reaches
    // an unsigned member such as maxBytes.
    out = it->get<T>();
  }
  // Leaves `out` as it was when the member is absent or refused, which the callers use to tell
  // whether a value arrived.
  void text(const char* member, std::string& out, bool required) {
    auto it = object.find(member);
    if (it == object.end()) {
      if (required) fail(member, "is missing");
      return;
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
      fail(member, "must be a non-empty string");
      return;
    }
    out = it->get<std::string>();
  }
  void https(const char* member, std::string& out, bool required) {
    text(member, out, required);
    if (!out.empty() && (!out.starts_with("https://") || out.size() == 8)) fail(member, "must be an https address");
  }
};

// Exact, case-sensitive inverse of kindName; a new kind has to be added to both.
std::optional<SourceKind> kindOf(std::string_view name) {
  if (name == "ecb-xml") return SourceKind::EcbXml;
  if (name == "usd-json") return SourceKind::UsdJson;
  if (name == "json") return SourceKind::Json;
  return std::nullopt;
}

}  // namespace

std::string_view kindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::EcbXml: return "ecb-xml";
    case SourceKind::UsdJson: return "usd-json";
    case SourceKind::Json: return "json";
  }
  return "json";
}

Result<RelayConfig> parseConfig(std::string_view text) {
  // The last argument turns exceptions off: malformed text comes back as a discarded value, tested
  // next.
  const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return Error{"the configuration is not a JSON object"};
  RelayConfig config;
  Reader top{root, "", std::nullopt};
  auto sources = root.find("sources");
  if (sources == root.end() || !sources->is_array() || sources->empty()) {
    return Error{"sources: must be a list of at least one source"};
  }
  for (std::size_t i = 0; i < sources->size(); ++i) {
    const Json& entry = (*sources)[i];
    const std::string where = "sources[" + std::to_string(i) + "]";
    if (!entry.is_object()) return Error{where + ": must be an object"};
    // A new Reader for each source; the index in its messages is the place in the file, before
    // sorting by priority.
    Reader r{entry, where, std::nullopt};
    SourceConfig source;
    r.text("name", source.name, true);
    std::string kind;
    r.text("kind", kind, true);
    if (!kind.empty()) {
      if (auto k = kindOf(kind)) {
        source.kind = *k;
      } else {
        r.fail("kind", "must be \"ecb-xml\", \"usd-json\" or \"json\", not \"" + kind + "\"");
      }
    }
    r.https("url", source.url, true);
    r.https("homepage", source.homepage, false);
    r.number("priority", source.priority, 1, 1000);
    r.number("timeoutMs", source.timeoutMs, 100, 600000);
    r.number("maxAgeHours", source.maxAgeHours, 1, 24 * 365);
    r.number("maxBytes", source.maxBytes, 1024, 64 * 1024 * 1024);
    r.text("baseMember", source.baseMember, false);
    r.text("ratesMember", source.ratesMember, false);
    r.text("timeMember", source.timeMember, false);
    r.https("historyUrl", source.historyUrl, false);
    r.number("historyMaxBytes", source.historyMaxBytes, 1024, 1024.0 * 1024 * 1024);
    r.number("historyTimeoutMs", source.historyTimeoutMs, 100, 3600000);
    // A refused kind leaves the default Json here, but its own refusal was recorded first and is
    // the one returned.
    if (!source.historyUrl.empty() && source.kind != SourceKind::EcbXml) {
      r.fail("historyUrl", "only ecb-xml sources publish a history");
    }
    if (r.error) return *r.error;
    if (source.homepage.empty()) source.homepage = source.url.substr(0, source.url.find('/', 8));
    config.sources.push_back(std::move(source));
  }
  // Equal priorities keep the file's order.
  std::stable_sort(config.sources.begin(), config.sources.end(),
                   [](const SourceConfig& a, const SourceConfig& b) { return a.priority < b.priority; });

  // A list in the file replaces the default rather than adding to it: the desktop page must be
  // named again to keep its access, and an empty list allows no origin.
  if (auto origins = root.find("allowOrigins"); origins != root.end()) {
    if (!origins->is_array()) return Error{"allowOrigins: must be a list of origins"};
    config.allowOrigins.clear();
    for (const Json& origin : *origins) {
      // is_string comes first because get_ref throws on another type. A trailing slash is refused
      // since the Origin header browsers send has none.
      if (!origin.is_string() || origin.get_ref<const std::string&>().empty() || origin == "*" ||
          origin.get_ref<const std::string&>().find("://") == std::string::npos ||
          origin.get_ref<const std::string&>().ends_with("/")) {
        return Error{"allowOrigins: each must be an origin such as \"cambrel://localhost\" (no \"*\", no path)"};
      }
      config.allowOrigins.push_back(origin.get<std::string>());
    }
  }
  top.number("jumpPercent", config.jumpPercent, 1, 10000);
  top.number("agreePercent", config.agreePercent, 0.01, 100);
  top.number("maxJumps", config.maxJumps, 0, 1000);
  top.number("intervalMinutes", config.intervalMinutes, 1, 24 * 60);
  if (root.contains("caBundle")) {
    std::string bundle;
    top.text("caBundle", bundle, false);
    if (!bundle.empty()) config.caBundle = bundle;
  }
  if (top.error) return *top.error;
  return config;
}

Result<RelayConfig> loadConfig(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path.string() + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  auto config = parseConfig(text.str());
  // Puts the path before the member, as in "relay.json: sources[0].url: is missing".
  if (!config) return Error{path.string() + ": " + config.error().message};
  return config;
}

}  // namespace cambrel::relay
