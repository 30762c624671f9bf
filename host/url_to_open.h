// urlToOpen decides what the opener may hand to the desktop's default handler: an absolute http,
// https, mailto or tel address in plain URI syntax, without control characters and of bounded length.
// It opens nothing. Mail links keep only the headers a mail program can do no harm with:
// "mailto:a@example.com?attach=/etc/passwd&subject=Hi" becomes "mailto:a@example.com?subject=Hi".
#pragma once

#include "base/result.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace cambrel::host {

// The schemes the opener hands to the desktop, the one list of them: the opener's scope, its
// refusals and the link click script the host injects are made from it.
struct OpenerScheme {
  std::string_view name;
  bool withAuthority;  // "https://host…" rather than "tel:…"
};
inline constexpr std::array<OpenerScheme, 4> kOpenerSchemes = {{{"http", true}, {"https", true}, {"mailto", false}, {"tel", false}}};

// Whether the address starts as one of the opener's schemes does ("https://", "tel:"), in lower case.
bool inOpenerScope(std::string_view url);

// Far beyond any link the interface shows, short enough for every desktop handler.
inline constexpr std::size_t kMaxOpenUrlLength = 8192;

// The address to open, or the refusal text for the page. An address outside the opener's scope is
// refused with "Not allowed to open url " followed by it.
Result<std::string> urlToOpen(std::string_view url);

}  // namespace cambrel::host
