// The desktop's search on the session bus: GNOME Shell's org.gnome.Shell.SearchProvider2 and KRunner's
// org.kde.krunner1, both answered from one RecordCache. It owns its bus name until it has been idle
// for `idleSeconds`, then returns; the bus starts it again on the next search (its service file).
#pragma once

#include <filesystem>
#include <string>

namespace cambrel::search {

struct ServiceOptions {
  std::string busName;       // "<identifier>.SearchProvider"
  std::string objectPath;    // of the GNOME Shell provider; KRunner's is objectPath + "/Runner"
  std::filesystem::path recordFile;
  std::string localeTag;
  unsigned idleSeconds = 60;
  // What "open in Cambrel" starts: the program, with --open EXPRESSION --in CODE.
  std::filesystem::path program;
  // The flags' pictures, <key>.svg; a result whose flag has none here shows the program's icon.
  std::filesystem::path flagsFolder;
};

// 0 after the idle time, 1 when the bus or the name could not be had.
int runSearchService(const ServiceOptions& options);

// "/app/cambrel/cambrel/SearchProvider" for "app.cambrel.cambrel": the identifier's dots as slashes, any
// other character that a path may not hold as "_".
std::string objectPathOf(std::string_view identifier);

}  // namespace cambrel::search
