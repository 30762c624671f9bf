/*
 * Carries out the page's check, download and install commands, each as a job on a worker lane of
 * its own that returns the step which replies. Results pass between them by resource id: check
 * stores the update it found, download takes that id and stores the verified bytes, and install
 * takes both ids. Arguments are tested before a job starts, and a lane already in use gets a busy
 * reply. Jobs copy the settings and share the resources, but hold the services by reference, so
 * those must outlive them.
 */
#include "host/updater_plugin.h"

#include "base/version.h"
#include "host/build_settings.h"
#include "host/host_context.h"

#include <charconv>
#include <vector>
#include <stop_token>

namespace cambrel::host {
namespace {

using nlohmann::json;
using updater::FoundUpdate;

// Held through a shared pointer, so a running job keeps the update alive even if its id is closed
// meanwhile.
struct UpdateResource {
  FoundUpdate update;
};

// The page receives only the id of these bytes, so it cannot change them between verification and
// installation.
struct BytesResource {
  std::vector<std::uint8_t> bytes;
};

// `date` and `body` are left out, not set to null, when the manifest lacks them.
json description(std::uint32_t rid, const FoundUpdate& found) {
  json out = {{"rid", rid}, {"currentVersion", kProgramVersion}, {"version", found.manifest.version}};
  if (found.manifest.pubDate) out["date"] = *found.manifest.pubDate;
  if (found.manifest.notes) out["body"] = *found.manifest.notes;
  out["rawJson"] = found.manifest.raw;
  return out;
}

// Messages on one page channel, numbered from 0 in the order they are sent; the last is the end marker.
// Sent from the download's worker, delivered on the main thread in posting order.
class Channel {
 public:
  Channel(Workers& workers, Platform& platform, std::uint32_t id) : workers_(workers), platform_(platform), id_(id) {}
  void send(json message) { post({{"index", next_++}, {"message", std::move(message)}}); }
  // The end marker takes a number too: Started 0, two Progress messages 1 and 2, Finished 3, end
  // 4. The counter is not synchronised, so one thread must do the sending.
  void end() { post({{"index", next_++}, {"end", true}}); }

 private:
  void post(const json& payload) {
    // Captures the text, the id and the platform but not `this`: the Channel is a local of the
    // download job and may be gone when the posted call runs.
    workers_.post([&platform = platform_, id = id_, text = payload.dump()] { platform.callPage(id, text); });
  }
  Workers& workers_;
  Platform& platform_;
  std::uint32_t id_;
  std::uint64_t next_ = 0;
};

// The page's own headers never reach the update server: they could name another host or forge what
// the updater says about itself.
const std::vector<std::string> kNoExtraHeaders;

// The token is copied into the predicate and shares its stop state, so a later stop request is
// seen at the next poll.
std::function<bool()> cancelledBy(std::stop_token stop) {
  return [stop] { return stop.stop_requested(); };
}

void busy(const Respond& respond, std::string_view what) {
  respond(CommandReply::failure("An update " + std::string(what) + " is already running"));
}

// Gives a step instead of replying, because a job must leave the reply to the step it returns.
Workers::MainStep failed(std::string message) {
  return [message = std::move(message)](const Respond& respond) { respond(CommandReply::failure(message)); };
}

void check(const json&, Respond respond, PluginServices& services, const UpdaterSource& source) {
  const updater::UpdaterSettings& settings = services.updater;
  // Tested before the job is made, so a build without a key neither opens the module nor contacts
  // an endpoint.
  if (settings.pubkey.empty()) return respond(CommandReply::failure("Updates are off: this build has no update key"));
  auto job = [settings, source, &resources = services.resources](std::stop_token stop) -> Workers::MainStep {
    const auto updater = source();
    if (!updater) return failed(updater.error().message);
    auto found = (*updater)->check(settings, kNoExtraHeaders, kProgramVersion, (*updater)->target(),
                                            cancelledBy(stop));
    // The resource is registered in this step, not by the worker; `mutable` allows the update to
    // be moved out of the capture.
    return [found = std::move(found), &resources](const Respond& respond) mutable {
      if (!found) return respond(CommandReply::failure(found.error().message));
      // A null result tells the page that the check worked and there is no update.
      if (!found->has_value()) return respond(CommandReply::success(nullptr));
      auto resource = std::make_shared<UpdateResource>(UpdateResource{std::move(**found)});
      const std::uint32_t rid = resources.add(resource);
      // Reads from the resource, since `found` has been moved from by now.
      respond(CommandReply::success(description(rid, resource->update)));
    };
  };
  // `respond` is not moved into start, so it can still answer when the lane is taken.
  if (!services.workers.start(Workers::Lane::Check, std::move(job), respond)) busy(respond, "check");
}

void download(const json& args, Respond respond, PluginServices& services, const UpdaterSource& source) {
  const auto rid = resourceIdArgument(args, "rid");
  if (!rid) return respond(invalidArgument("download", "rid", "a resource id"));
  // Indexing a const json by a key it lacks is undefined, so contains must come first.
  const auto channel = args.is_object() && args.contains("onEvent") ? channelId(args["onEvent"]) : std::nullopt;
  if (!channel) return respond(invalidArgument("download", "onEvent", "a channel"));
  auto update = services.resources.get<UpdateResource>(*rid);
  if (!update) return respond(CommandReply::failure("resource id " + std::to_string(*rid) + " is not valid"));

  auto job = [settings = services.updater, source, update, id = *channel, &workers = services.workers,
              &platform = services.platform, &resources = services.resources](std::stop_token stop) -> Workers::MainStep {
    Channel events(workers, platform, id);
    const auto updater = source();
    if (!updater) {
      // The page gets its end marker on this path as well, before the command fails.
      events.end();
      return failed(updater.error().message);
    }
    // The callbacks refer to the local `events`, which works because the download blocks until it
    // is done. contentLength is null when the server announces no length.
    updater::HttpsProgress progress{
        [&](std::optional<std::uint64_t> length) {
          events.send({{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
        },
        [&](std::size_t chunk) { events.send({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}}); },
        [&] { events.send({{"event", "Finished"}}); }};
    auto bytes = (*updater)->download(settings, update->update, kNoExtraHeaders, kProgramVersion, progress,
                                            cancelledBy(stop));
    events.end();
    return [bytes = std::move(bytes), &resources](const Respond& respond) mutable {
      if (!bytes) return respond(CommandReply::failure(bytes.error().message));
      const auto rid = resources.add(std::make_shared<BytesResource>(BytesResource{std::move(bytes).value()}));
      respond(CommandReply::success(rid));
    };
  };
  if (!services.workers.start(Workers::Lane::Download, std::move(job), respond)) busy(respond, "download");
}

void install(const json& args, Respond respond, PluginServices& services, const UpdaterSource& source) {
  const auto updateRid = resourceIdArgument(args, "updateRid");
  const auto bytesRid = resourceIdArgument(args, "bytesRid");
  if (!updateRid) return respond(invalidArgument("install", "updateRid", "a resource id"));
  if (!bytesRid) return respond(invalidArgument("install", "bytesRid", "a resource id"));
  auto update = services.resources.get<UpdateResource>(*updateRid);
  auto bytes = services.resources.get<BytesResource>(*bytesRid);
  // Both are looked up before the job starts, so a stale id never occupies the lane.
  if (!update || !bytes) return respond(CommandReply::failure("the update or its download is not valid"));
  // The stop token is unnamed because an installation, once started, does not react to a stop
  // request.
  auto job = [settings = services.updater, source, update, bytes,
              &platform = services.platform](std::stop_token) -> Workers::MainStep {
    const auto updater = source();
    if (!updater) return failed(updater.error().message);
    auto prepared = (*updater)->prepare(bytes->bytes, update->update.manifest.version);
    std::optional<std::string> error;
    if (!prepared) {
      error = prepared.error().message;
    } else {
      const auto command = (*updater)->command(*prepared, settings, update->update.download.download.signature,
                                                      update->update.manifest.version);
      error = platform.runInstaller(command.file, command.arguments);
      std::error_code ignored;
      // Runs whether or not the installer reported an error. The overload with an error code does
      // not throw, so a failed clean-up cannot replace the installer's result.
      std::filesystem::remove_all(prepared->directory, ignored);
    }
    return [error](const Respond& respond) {
      respond(error ? CommandReply::failure(*error) : CommandReply::success());
    };
  };
  // A busy reply returns before the id is closed, so the page can try again with the same bytes.
  // After a start, the job's own shared pointer keeps them alive; another attempt needs a new
  // download.
  if (!services.workers.start(Workers::Lane::Install, std::move(job), respond)) return busy(respond, "install");
  // The bytes installed are the very bytes that were verified; they are used once.
  services.resources.close(*bytesRid);
}

// Splits at spaces only and knows no quoting, so an argument cannot contain a space. In "a  b" the
// second space is found at `start` itself, which gives an empty piece that is skipped, leaving "a"
// and "b".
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
  // The digits must fill the rest of the text: "__CHANNEL__:7" gives 7, while "7x" stops short of
  // the end, an empty number is invalid and 4294967296 overflows 32 bits.
  if (error != std::errc() || at != end || begin == end) return std::nullopt;
  return id;
}

updater::UpdaterSettings updaterSettings() {
  updater::UpdaterSettings s;
  s.endpoints = {std::string(settings::kUpdateEndpoint)};
  s.pubkey = std::string(settings::kUpdatePubkey);
  if (!settings::kUpdateCaBundle.empty()) s.caBundle = std::string(settings::kUpdateCaBundle);
  // Text other than "quiet" or "basicUi" leaves the default, Passive.
  if (settings::kUpdateInstallMode == "quiet") s.installMode = updater::InstallMode::Quiet;
  if (settings::kUpdateInstallMode == "basicUi") s.installMode = updater::InstallMode::BasicUi;
  s.installerArguments = splitArguments(settings::kUpdateInstallerArgs);
  return s;
}

// Each handler copies `source`; copies made from updaterModule share one opening. `services` is
// held by reference and must outlive the router's handlers.
Plugin updaterPlugin(UpdaterSource source) {
  return {"updater", "", [source = std::move(source)](CommandRouter& router, PluginServices& services) {
            router.handle("plugin:updater|check", [&services, source](const json& args, Respond respond) {
              check(args, std::move(respond), services, source);
            });
            router.handle("plugin:updater|download", [&services, source](const json& args, Respond respond) {
              download(args, std::move(respond), services, source);
            });
            router.handle("plugin:updater|install", [&services, source](const json& args, Respond respond) {
              install(args, std::move(respond), services, source);
            });
          }};
}

}  // namespace cambrel::host
