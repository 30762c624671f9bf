#include "host/updater_plugin.h"

#include "base/version.h"
#include "host/build_settings.h"
#include "host/host_context.h"
#include "host/updater/install_file.h"
#include "host/updater/update_check.h"

#include <atomic>
#include <charconv>
#include <thread>

namespace cambrel::host {
namespace {

using nlohmann::json;
using updater::FoundUpdate;

struct UpdateResource {
  FoundUpdate update;
};

struct BytesResource {
  std::vector<std::uint8_t> bytes;
};

// The caller's optional { name: value } headers.
Result<std::vector<std::string>> headersOf(const json& args) {
  if (!args.is_object() || !args.contains("headers") || args["headers"].is_null()) return std::vector<std::string>{};
  const json& headers = args["headers"];
  if (!headers.is_object()) return Error{"invalid args `headers`: expected an object of texts"};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [name, value] : headers.items()) {
    if (!value.is_string()) return Error{"invalid args `headers`: expected an object of texts"};
    pairs.emplace_back(name, value.get<std::string>());
  }
  return updater::headerLines(pairs);
}

json description(std::uint32_t rid, const FoundUpdate& found) {
  json out = {{"rid", rid}, {"currentVersion", kProgramVersion}, {"version", found.manifest.version}};
  if (found.manifest.pubDate) out["date"] = *found.manifest.pubDate;
  if (found.manifest.notes) out["body"] = *found.manifest.notes;
  out["rawJson"] = found.manifest.raw;
  return out;
}

// Messages on one page channel, numbered from 0 in the order they are sent; the last is the end marker.
class Channel {
 public:
  Channel(Platform& platform, std::uint32_t id) : platform_(platform), id_(id) {}
  // From any thread: the message is posted to the main thread, which delivers in posting order.
  void send(json message) {
    const auto index = next_++;
    post({{"index", index}, {"message", std::move(message)}});
  }
  void end() { post({{"index", next_++}, {"end", true}}); }

 private:
  void post(json payload) {
    platform_.postToMain([&platform = platform_, id = id_, text = payload.dump()] { platform.callPage(id, text); });
  }
  Platform& platform_;
  std::uint32_t id_;
  std::atomic<std::uint64_t> next_{0};
};

void check(const json& args, Respond respond, PluginServices& services) {
  const updater::UpdaterSettings& settings = services.updater;
  if (settings.pubkey.empty()) return respond(CommandReply::failure("Updates are off: this build has no update key"));
  auto headers = headersOf(args);
  if (!headers) return respond(CommandReply::failure(headers.error().message));
  std::thread([settings, headers = std::move(headers).value(), respond = std::move(respond), &services] {
    auto found = updater::checkForUpdate(settings, headers, kProgramVersion, updater::currentTarget());
    services.platform.postToMain([found = std::move(found), respond, &services]() mutable {
      if (!found) return respond(CommandReply::failure(found.error().message));
      if (!found->has_value()) return respond(CommandReply::success(nullptr));
      auto resource = std::make_shared<UpdateResource>(UpdateResource{std::move(**found)});
      const std::uint32_t rid = services.resources.add(resource);
      respond(CommandReply::success(description(rid, resource->update)));
    });
  }).detach();
}

void download(const json& args, Respond respond, PluginServices& services) {
  const auto rid = resourceIdArgument(args, "rid");
  if (!rid) return respond(invalidArgument("download", "rid", "a resource id"));
  const auto channel = args.is_object() && args.contains("onEvent") ? channelId(args["onEvent"]) : std::nullopt;
  if (!channel) return respond(invalidArgument("download", "onEvent", "a channel"));
  auto update = std::static_pointer_cast<UpdateResource>(services.resources.get(*rid));
  if (!update) return respond(CommandReply::failure("resource id " + std::to_string(*rid) + " is not valid"));
  auto headers = headersOf(args);
  if (!headers) return respond(CommandReply::failure(headers.error().message));

  std::thread([settings = services.updater, update, headers = std::move(headers).value(), id = *channel,
               respond = std::move(respond), &services] {
    auto events = std::make_shared<Channel>(services.platform, id);
    updater::HttpsProgress progress{
        [&](std::optional<std::uint64_t> length) {
          events->send({{"event", "Started"},
                        {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
        },
        [&](std::size_t chunk) { events->send({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}}); },
        [&] { events->send({{"event", "Finished"}}); }};
    auto bytes = updater::downloadUpdate(settings, update->update, headers, kProgramVersion, progress);
    events->end();
    services.platform.postToMain([bytes = std::move(bytes), respond, &services]() mutable {
      if (!bytes) return respond(CommandReply::failure(bytes.error().message));
      const auto rid = services.resources.add(std::make_shared<BytesResource>(BytesResource{std::move(bytes).value()}));
      respond(CommandReply::success(rid));
    });
  }).detach();
}

void install(const json& args, Respond respond, PluginServices& services) {
  const auto updateRid = resourceIdArgument(args, "updateRid");
  const auto bytesRid = resourceIdArgument(args, "bytesRid");
  if (!updateRid) return respond(invalidArgument("install", "updateRid", "a resource id"));
  if (!bytesRid) return respond(invalidArgument("install", "bytesRid", "a resource id"));
  auto update = std::static_pointer_cast<UpdateResource>(services.resources.get(*updateRid));
  auto bytes = std::static_pointer_cast<BytesResource>(services.resources.get(*bytesRid));
  if (!update || !bytes) return respond(CommandReply::failure("the update or its download is not valid"));
  // The bytes installed are the very bytes that were verified; they are used once.
  services.resources.close(*bytesRid);
  std::thread([settings = services.updater, update, bytes, respond = std::move(respond), &services] {
    auto prepared = updater::prepareInstaller(bytes->bytes, update->update.manifest.version);
    std::optional<std::string> error;
    if (!prepared) {
      error = prepared.error().message;
    } else {
      const auto command = updater::installCommand(*prepared, settings);
      error = services.platform.runInstaller(command.file, command.arguments);
      std::error_code ignored;
      std::filesystem::remove_all(prepared->directory, ignored);
    }
    services.platform.postToMain([error, respond] {
      respond(error ? CommandReply::failure(*error) : CommandReply::success());
    });
  }).detach();
}

std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto space = text.find(' ', start);
    const auto end = space == std::string_view::npos ? text.size() : space;
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::optional<std::uint32_t> channelId(const json& value) {
  constexpr std::string_view prefix = "__CHANNEL__:";
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (!text.starts_with(prefix)) return std::nullopt;
  std::uint32_t id = 0;
  const char* begin = text.data() + prefix.size();
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(begin, end, id);
  if (error != std::errc() || at != end || begin == end) return std::nullopt;
  return id;
}

updater::UpdaterSettings updaterSettings() {
  updater::UpdaterSettings s;
  s.endpoints = {std::string(settings::kUpdateEndpoint)};
  s.pubkey = std::string(settings::kUpdatePubkey);
  if (!settings::kUpdateCaBundle.empty()) s.caBundle = std::string(settings::kUpdateCaBundle);
  if (settings::kUpdateInstallMode == "quiet") s.installMode = updater::InstallMode::Quiet;
  if (settings::kUpdateInstallMode == "basicUi") s.installMode = updater::InstallMode::BasicUi;
  s.installerArguments = splitArguments(settings::kUpdateInstallerArgs);
  return s;
}

Plugin updaterPlugin() {
  return {"updater", "", [](CommandRouter& router, PluginServices& services) {
            router.handle("plugin:updater|check",
                          [&services](const json& args, Respond respond) { check(args, std::move(respond), services); });
            router.handle("plugin:updater|download", [&services](const json& args, Respond respond) {
              download(args, std::move(respond), services);
            });
            router.handle("plugin:updater|install", [&services](const json& args, Respond respond) {
              install(args, std::move(respond), services);
            });
          }};
}

}  // namespace cambrel::host
