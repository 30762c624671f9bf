// Platform is what the host's commands ask of the window system: open an address with the desktop's
// default handler, start the program again, move or maximise the window. host/gtk/ implements it; the
// command logic in host/ stays free of any toolkit.
#pragma once

#include <optional>
#include <string>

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
};

}  // namespace cambrel::host
