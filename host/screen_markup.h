// Cleans the main screen's markup that the page hands over before the host ever serves it: the text
// is parsed with libxml2's HTML parser and written out again by the host itself, keeping only the
// elements, attributes and inline styles a drawn main screen uses. Whatever the page sent (a "</div>"
// that would close the root early, comments, CDATA, unclosed tags, <template>, <svg> tricks), what
// comes out is balanced markup that stays inside the element it is put in, links nothing, runs
// nothing and names no id. It does not decide whether a screen is kept; screen_snapshot.h does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::host {

// Ten currencies with a full keypad draw about 30 KB.
inline constexpr std::size_t kMaxScreenMarkupBytes = 256 * 1024;

// The markup as the host writes it from the parse, or none for text that is larger than
// kMaxScreenMarkupBytes, not valid UTF-8, holds a NUL, has a tag of hundreds of attributes or does
// not parse. `<p onclick="x">1 &lt; 2<script>y</script></p>` gives `<p>1 &lt; 2</p>`.
std::optional<std::string> cleanScreenMarkup(std::string_view markup);

}  // namespace cambrel::host
