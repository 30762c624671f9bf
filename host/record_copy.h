// The host's own copy of the saved record: a plain file in the data folder, beside the web view's
// storage, holding exactly the text the page saves under "cambrel". The window keeps it current; the
// command line only reads it. It never parses the record: that is the core's job.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::host {

// The data folder of an identifier: $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>.
std::filesystem::path dataFolderOf(std::string_view identifier);

// <data folder>/state.json
std::filesystem::path recordCopyPath(const std::filesystem::path& dataFolder);

// The copy's text, or no value when it is missing, unreadable or larger than maxBytes.
std::optional<std::string> readRecordCopy(const std::filesystem::path& file, std::size_t maxBytes = 4u << 20);

// Writes through a temporary file in the same folder, fsync, then rename, so a crash leaves the old
// copy or the new one and never half of either. False when any step failed (the old copy then stands).
bool writeRecordCopy(const std::filesystem::path& file, std::string_view text);

}  // namespace cambrel::host
