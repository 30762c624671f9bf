// PermissionTable says which windows may call which command: for each command name
// ("plugin:opener|open_url") the window-label patterns allowed to call it. It grants; it runs nothing.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::host {

class PermissionTable {
 public:
  // The table of the main window: the shell's default sets for its own modules, the opener's and the
  // updater's default sets, of the process module restart alone (so "plugin:process|exit" is refused),
  // and the clipboard's write_text.
  static PermissionTable forMainWindow();

  void allow(std::string command, std::string windowPattern);
  bool allows(std::string_view command, std::string_view windowLabel) const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> entries_;
};

// "*" matches any run of characters; everything else matches itself.
bool matchesPattern(std::string_view pattern, std::string_view text);

}  // namespace cambrel::host
