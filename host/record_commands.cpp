/*
 * Keeps a file copy of the page's record and serves the page's reads and writes of it. Whether the
 * copy beats the page's own storage is decided once, in the constructor, and handed out by the
 * first read() only. A screen is filed under a key made from the record's text and drawnBy_, so
 * keepScreen() has to come before any write or lookup that is to involve one.
 */
#include "host/record_commands.h"

#include "host/plugins.h"
#include "host/record_copy.h"
#include "host/screen_snapshot.h"

#include <system_error>

namespace cambrel::host {

using nlohmann::json;

namespace {

// The page's own limit on a record it reads; a larger copy is no record of this program.
constexpr std::size_t kMaxCopyBytes = 4u << 20;

}  // namespace

RecordCopyKeeper::RecordCopyKeeper(std::filesystem::path file, const PageStorageCheck& storage)
    : file_(std::move(file)) {
  std::error_code error;
  const auto copyWritten = std::filesystem::last_write_time(file_, error);
  // Without a readable file time there is no copy to prefer, and preferOnce_ stays false.
  if (error) return;
  // Equal times favour the page's storage; the copy must be strictly newer.
  preferOnce_ = !storage.movedAside.empty() || !storage.lastWrite || copyWritten > *storage.lastWrite;
}

json RecordCopyKeeper::read() {
  // Cleared even when the copy then cannot be read, so a copy written later is not preferred after
  // a reload.
  const bool preferred = std::exchange(preferOnce_, false);
  const auto text = readRecordCopy(file_, kMaxCopyBytes);
  return json{{"text", text ? json(*text) : json(nullptr)}, {"preferred", text.has_value() && preferred}};
}

bool RecordCopyKeeper::write(std::string_view text, std::optional<std::string_view> screen) {
  // Reading uses the same limit, so a copy too large to be read back is never written over a good
  // one.
  if (text.size() > kMaxCopyBytes || !writeRecordCopy(file_, text)) return false;
  if (screen && !screenFile_.empty()) writeScreenSnapshot(screenFile_, screenSnapshotKey(text, drawnBy_), *screen);
  return true;
}

void RecordCopyKeeper::keepScreen(std::filesystem::path file, std::string drawnBy) {
  screenFile_ = std::move(file);
  drawnBy_ = std::move(drawnBy);
}

std::optional<std::string> RecordCopyKeeper::screenOfCopy() const {
  if (screenFile_.empty()) return std::nullopt;
  const auto text = readRecordCopy(file_, kMaxCopyBytes);
  if (!text) return std::nullopt;
  // The key comes from the copy as it is on disk now, so a screen drawn from an earlier text does
  // not match.
  return readScreenSnapshot(screenFile_, screenSnapshotKey(*text, drawnBy_));
}

void installRecordCommands(CommandRouter& router, RecordCopyKeeper& keeper) {
  router.handle("plugin:record|read", [&keeper](const json&, Respond respond) { respond(CommandReply::success(keeper.read())); });
  router.handle("plugin:record|write", [&keeper](const json& args, Respond respond) {
    if (!args.is_object() || !args.contains("text") || !args["text"].is_string()) {
      return respond(invalidArgument("write", "text", "a text"));
    }
    std::optional<std::string_view> screen;
    if (args.contains("screen")) {
      // Refused before the write, so a malformed screen leaves the old copy untouched.
      if (!args["screen"].is_string()) return respond(invalidArgument("write", "screen", "a text"));
      screen = args["screen"].get_ref<const std::string&>();
    }
    if (!keeper.write(args["text"].get_ref<const std::string&>(), screen)) {
      return respond(CommandReply::failure("The copy of the saved record could not be written"));
    }
    respond(CommandReply::success());
  });
}

Plugin recordPlugin() {
  return {"record", "", [](CommandRouter& router, PluginServices& services) {
            installRecordCommands(router, services.record);
          }};
}

}  // namespace cambrel::host
