// The published folder: latest.json and history/YYYY-MM-DD.json (the last table of that UTC day).
// Files are replaced atomically (written beside, flushed to disk, renamed), so a reader or a crash
// mid-write sees the old table or the new one, never a part.
#pragma once

#include "base/result.h"
#include "rates/rates_document.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace cambrel::relay {

// The table published last, if latest.json holds one the program would take.
std::optional<RatesDocument> readPublished(const std::filesystem::path& dir);

// The document as published: the rates writer's JSON and a newline.
std::string publishedText(const RatesDocument& document);

// Writes latest.json and the copy of `nowMs`'s UTC day; true when it changed latest.json's bytes.
Result<bool> publish(const std::filesystem::path& dir, const RatesDocument& document, std::int64_t nowMs);

// Replaces `path` with `bytes` atomically.
Result<bool> writeAtomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace cambrel::relay
