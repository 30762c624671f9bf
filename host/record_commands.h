// The commands through which the page keeps the host's copy of its saved record: "plugin:record|write"
// stores the record's text in the copy (and, when given, the main screen drawn from it), "plugin:record|read"
// hands the copy back at start with whether the page should take it over its own storage. They never
// parse the record.
#pragma once

#include "host/command_router.h"
#include "host/page_storage.h"
#include "host/plugins.h"

#include <filesystem>
#include <optional>

namespace cambrel::host {

class RecordCopyKeeper {
 public:
  // `file` is the copy; `storage` is what the check of the web view's storage found at start.
  RecordCopyKeeper(std::filesystem::path file, const PageStorageCheck& storage);

  // {"text": the copy or null, "preferred": bool}. The copy is preferred at the first start of the
  // page when it was written after the page's storage (a kill lost the storage's last commits) or
  // the storage was damaged; after a reload of the page its storage is the newer one.
  nlohmann::json read();
  // False when the copy could not be written; the old copy then stands. A screen goes beside it, tied
  // to it, when the copy was written; a screen that cannot be kept is left out without failing.
  bool write(std::string_view text, std::optional<std::string_view> screen = std::nullopt);

  // Keep the main screen in `file`, drawn as `drawnBy` says (screenSnapshotKey).
  void keepScreen(std::filesystem::path file, std::string drawnBy);
  // The screen drawn from the copy as it is now, when there is one.
  std::optional<std::string> screenOfCopy() const;

 private:
  std::filesystem::path file_;
  std::filesystem::path screenFile_;
  std::string drawnBy_;
  bool preferOnce_ = false;
};

// What the host runs in the page as the window closes: the record text the page has not sent yet,
// or { text, screen } when the main screen goes with it, or null (ui/src/recordCopy.ts defines the
// function).
inline constexpr std::string_view kUnsentRecordScript =
    "typeof window.__cambrelUnsentRecord === 'function' ? window.__cambrelUnsentRecord() : null";

// "plugin:record|read" and "plugin:record|write" with { text, screen? }.
void installRecordCommands(CommandRouter& router, RecordCopyKeeper& keeper);
// The same as a plug-in, on the shell's keeper (PluginServices::record).
Plugin recordPlugin();

}  // namespace cambrel::host
