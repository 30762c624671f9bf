// Platform is what the host's commands and the shell core ask of the window system: open an address
// with the desktop's default handler, start the program again, move, maximise or close the window,
// write the clipboard, run script in the page, load its view. host/gtk/ implements it; the decisions
// in host/, and every script the page is given, stay free of any toolkit.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::host {

class Platform {
 public:
  virtual ~Platform() = default;
  // The error text when the desktop could not open it.
  virtual std::optional<std::string> openWithDefaultHandler(const std::string& url) = 0;
  // Starts the executable again and ends this process; does not return on success.
  virtual std::optional<std::string> restart() = 0;
  // Moves the window with the pointer, from the press that the page is handling.
  virtual void startDragging() = 0;
  virtual void toggleMaximize() = 0;
  // Puts plain text on the desktop's clipboard; the error text when it could not. Nothing here reads it.
  virtual std::optional<std::string> writeClipboard(const std::string& text) = 0;

  // Runs `task` on the main thread, in the order posted; callable from any thread. Background work
  // (the updater's network steps) reports back through it.
  virtual void postToMain(std::function<void()> task) = 0;
  // Calls the page function the bridge registered as `callbackId` with `payload` (JSON text), through
  // the bridge's delivery script. Main thread.
  void callPage(std::uint32_t callbackId, const std::string& payload);
  // Runs an installer, named by its absolute path, to its end; the error text when it could not start
  // or did not succeed. Blocks, so it is called off the main thread.
  virtual std::optional<std::string> runInstaller(const std::string& file, const std::vector<std::string>& arguments) = 0;

  // The desktop's languages, most preferred first, as it names them ("de_DE.UTF-8", "de", "C"). The
  // shell core asks once, as it is made.
  virtual std::vector<std::string> languageNames() const = 0;
  // Runs `script` in the window's page; `done`, unless empty, gets the JSON text of its value, or
  // nothing when it failed or its value has none. Main thread.
  virtual void evaluateInPage(const std::string& script, std::function<void(std::optional<std::string>)> done) = 0;
  // postToMain, once `delay` has passed.
  virtual void postToMainAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Loads an address into the window's view.
  virtual void loadPage(const std::string& uri) = 0;
  // Destroys the window for good; the platform then reports it gone (ShellCore::windowClosed).
  virtual void destroyWindow() = 0;
};

}  // namespace cambrel::host
