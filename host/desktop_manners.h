// What the desktop expects of the window beyond the page, decided without any toolkit: the keys the
// host answers itself, the clipboard text it hands the page on a paste, the window's size at a text
// scale, and when a press on the header becomes a window move.
#pragma once

#include "host/host_context.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cambrel::host {

enum class DesktopKey {
  None,   // the page's
  Close,  // Ctrl+W, Ctrl+Q: the window closes as its close button does
  Paste,  // Ctrl+V: the host reads the clipboard for the page once
};

// `character` is the key's Unicode character, lower-cased (0 for none); modifiers as held.
DesktopKey desktopKeyFor(std::uint32_t character, bool ctrl, bool shift, bool alt, bool super);

// The most of a pasted text the page is handed: an amount with its currency fits many times over.
inline constexpr std::size_t kMaxPastedText = 256;

// The clipboard's text as the page gets it: valid UTF-8 only (a broken sequence ends it), control
// characters (C0, DEL, C1, and the bidirectional and zero-width format marks) dropped, line breaks
// and tabs made spaces, cut at a whole character within kMaxPastedText bytes.
std::string pastedText(std::string_view clipboard);

// The script that hands the page one pasted text (already pastedText): a "cambrel:paste" event on
// the window whose detail is the text.
std::string pasteScript(std::string_view text);

struct WindowSize {
  int width = 0, height = 0, minWidth = 0, minHeight = 0;
  bool operator==(const WindowSize&) const = default;
};

// The web view zooms its page by the desktop's text scale (its font resolution over 96 dpi): the
// window's logical size grows by the same factor, so that the page keeps its CSS size. A scale
// that cannot be right (not above 0, or above 8) counts as 1.
WindowSize windowSizeAt(const WindowDefinition& window, double textScale);

// A press on the header's drag region moves the window only once the pointer has moved, with the
// button held, further than the desktop's drag threshold: a move started at the press would let
// the window manager take the pointer, and a double click would never reach the page.
class HeaderDrag {
 public:
  void press(int x, int y) {
    armed_ = true;
    x_ = x;
    y_ = y;
  }
  // True once, when this motion should start the move.
  bool moved(int x, int y, int threshold);
  void release() { armed_ = false; }
  bool armed() const { return armed_; }
  // Where the press was: the move starts from there, so that the window keeps up with the pointer.
  int pressX() const { return x_; }
  int pressY() const { return y_; }

 private:
  bool armed_ = false;
  int x_ = 0, y_ = 0;
};

}  // namespace cambrel::host
