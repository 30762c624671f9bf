// AssetTable is the read-only map from a path key ("/index.html") to the brotli-compressed bytes of one
// file of the interface build, with the page-policy hashes of its scripts. The generator in tools/ writes
// one at build time; this header only reads it and never decompresses anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cambrel::host {

struct AssetEntry {
  std::string_view key;
  std::span<const unsigned char> brotli;
  std::size_t size;  // of the decompressed bytes, so that one buffer of the right size is enough
};

// The policy hashes of the inline scripts of one HTML document.
struct DocumentHashes {
  std::string_view key;
  std::span<const std::string_view> hashes;
};

// FNV-1a. The generator places keys with it and the host looks them up with it, so the two must agree.
constexpr std::uint32_t assetKeyHash(std::string_view key) {
  std::uint32_t h = 2166136261u;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

struct AssetTable {
  std::span<const AssetEntry> entries;
  // Open addressing with linear probing, at most half full; -1 marks an empty slot. The size is a power
  // of two and the generator keeps probe runs short, so a lookup touches a few slots at most.
  std::span<const std::int32_t> slots;
  // "'sha256-…'" sources, one per ".js" entry.
  std::span<const std::string_view> scriptHashes;
  std::span<const DocumentHashes> documentHashes;

  const AssetEntry* find(std::string_view key) const {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = assetKeyHash(key) & mask, n = 0; n < slots.size(); i = (i + 1) & mask, ++n) {
      const std::int32_t slot = slots[i];
      if (slot < 0) return nullptr;
      if (entries[static_cast<std::size_t>(slot)].key == key) return &entries[static_cast<std::size_t>(slot)];
    }
    return nullptr;
  }

  std::span<const std::string_view> hashesOf(std::string_view key) const {
    for (const DocumentHashes& d : documentHashes) {
      if (d.key == key) return d.hashes;
    }
    return {};
  }
};

}  // namespace cambrel::host
