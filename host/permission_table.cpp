/*
 * Builds the main window's grants from a fixed table and answers whether a window may call a
 * command. forMainWindow() joins module and command names into full names and passes them to
 * allow(); allows() then finds the full name and tries its patterns against the window label. What
 * has no entry is refused, so a new command for the main window needs an entry here besides its
 * handler. matchesPattern() also serves the address patterns in host/plugins.cpp.
 */
#include "host/permission_table.h"

#include <initializer_list>
#include <utility>

namespace cambrel::host {

namespace {

struct Module {
  std::string_view name;
  std::initializer_list<std::string_view> commands;
};

// Granted to "main". Only a handful are handled (see plugins.cpp); the rest answer "not found".
const std::initializer_list<Module> kMainWindowModules = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
             "supports_multiple_windows", "version", "shell_version"}},
    // The page's clipboard: write only, so that page script cannot read what other programs copied.
    {"clipboard", {"write_text"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"}},
    {"process", {"restart"}},
    // The host's copy of the saved record.
    {"record", {"read", "write"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
              "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
              "set_visible"}},
    // The updater's default set; its commands are answered once the updater is registered.
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
                "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
                "start_dragging", "theme", "title"}},
};

}  // namespace

// With "a*bc" and "abbc", the star first takes nothing, "b" matches, and "c" fails against the
// second "b"; the star then takes the first "b", and "bc" matches the rest.
bool matchesPattern(std::string_view pattern, std::string_view text) {
  // Greedy glob with backtracking to the last "*": linear in practice for the short patterns used here.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // The star is tested before equality, so it stays a wildcard even where the text itself holds
    // "*".
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Give the last star one more character and try the pattern after it again; mark only grows,
      // so the loop ends.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

PermissionTable PermissionTable::forMainWindow() {
  PermissionTable table;
  for (const Module& m : kMainWindowModules) {
    for (std::string_view c : m.commands) {
      // The result, such as "plugin:process|restart", has to equal the name its handler is
      // registered under, letter for letter.
      table.allow("plugin:" + std::string(m.name) + "|" + std::string(c), "main");
    }
  }
  return table;
}

void PermissionTable::allow(std::string command, std::string windowPattern) {
  // A second grant for the same command adds a pattern beside the first.
  entries_[std::move(command)].push_back(std::move(windowPattern));
}

bool PermissionTable::allows(std::string_view command, std::string_view windowLabel) const {
  // Command names are compared exactly; only window labels go through patterns.
  const auto it = entries_.find(command);
  if (it == entries_.end()) return false;
  for (const std::string& pattern : it->second) {
    if (matchesPattern(pattern, windowLabel)) return true;
  }
  return false;
}

}  // namespace cambrel::host
