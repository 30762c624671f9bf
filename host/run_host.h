// runHost is the whole program with a window: it builds the host context on its worker thread,
// registers the plug-ins and hands everything to the shell, returning the exit status once the window
// has closed. The shipped executable gives it its embedded assets and no options; the test and
// benchmark executables may allow automation.
#pragma once

#include "host/asset_table.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::host {

// Never set by the shipped executable: its window has no automation, and its options are the
// terminal's (cli/), which never reach the host.
struct HostOptions {
  // WebKitWebDriver may start and drive this process.
  bool automation = false;
  // Run in the page after the host's own scripts, with a "cambrelProbe" message handler whose messages
  // go to onProbe (the start-up benchmark's paint probe).
  std::string probeScript;
  std::function<void(std::string_view)> onProbe;
  // Web process extensions are loaded from here (the memory benchmark's collector).
  std::string webExtensionsDirectory;
  // The core's WebAssembly module is served this much later, as on a slow machine: the screen stays
  // the host's snapshot until then (the end-to-end test of its take-over).
  unsigned coreDelayMs = 0;
  // The command line to start again on restart (the executable is always /proc/self/exe).
  std::vector<std::string> restartArguments;
  // The window opens on this expression in this currency, as a history entry is restored (the desktop
  // search's "open in Cambrel"); empty for neither. Checked by readWindowWords (window/window_words.h).
  std::string openExpression;
  std::string openCurrency;
};


inline constexpr int kFatalExitStatus = 101;

int runHost(const AssetTable& assets, const HostOptions& options = {});

}  // namespace cambrel::host
