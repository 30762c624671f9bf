// The main screen as the page last drew it, kept beside the host's copy of the saved record so that
// the next start can show it inside the entry document before any script runs. A snapshot is tied to
// the copy it was drawn from and to this build and language: anything else (another copy, a damaged
// or oversized file) is never shown. It holds markup only, as the host wrote it from its own parse,
// which the page policy lets run nothing.
#pragma once

#include "host/screen_markup.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::host {

inline constexpr std::size_t kMaxScreenSnapshotBytes = kMaxScreenMarkupBytes;

// <data folder>/screen.html
std::filesystem::path screenSnapshotPath(const std::filesystem::path& dataFolder);

// What ties a snapshot to what it was drawn from: the record copy's text and what else decides how
// it is drawn (the build's scripts, the languages of the web view), as a hex digest.
std::string screenSnapshotKey(std::string_view recordText, std::string_view drawnBy);

// Writes "cambrel-screen 1 <key> <digest> <bytes>\n" and the markup as cleanScreenMarkup writes it
// (screen_markup.h) through a temporary file and a rename. False, and the old file stands, when the
// markup is too large or does not parse or a step failed.
bool writeScreenSnapshot(const std::filesystem::path& file, std::string_view key, std::string_view markup);

// The markup, when the file is whole, within the size limit and written for `key`, cleaned again as
// it is read: the host serves only markup it wrote from its own parse.
std::optional<std::string> readScreenSnapshot(const std::filesystem::path& file, std::string_view key);

// The entry document with the markup inside its root element, marked as a snapshot and inert until
// the page takes it over; the document as it is when it has no empty root element.
std::string withScreenSnapshot(std::string document, std::string_view markup);

}  // namespace cambrel::host
