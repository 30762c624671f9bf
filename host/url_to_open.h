// urlToOpen decides what the opener may hand to the desktop's default handler: an absolute http,
// https, mailto or tel address in plain URI syntax, without control characters and of bounded length.
// It opens nothing. Mail links keep only the headers a mail program can do no harm with:
// "mailto:a@example.com?attach=/etc/passwd&subject=Hi" becomes "mailto:a@example.com?subject=Hi".
#pragma once

#include "base/result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cambrel::host {

// Far beyond any link the interface shows, short enough for every desktop handler.
inline constexpr std::size_t kMaxOpenUrlLength = 8192;

// The address to open, or the refusal text for the page. An address outside the opener's scope is
// refused with "Not allowed to open url " followed by it.
Result<std::string> urlToOpen(std::string_view url);

}  // namespace cambrel::host
