// embed_assets writes the interface build as C++ source: every file brotli-compressed, a hash table of
// the path keys, the page-policy hash of every script file and the inline-script hashes of every HTML
// document. It runs at build time only; the host never sees the uncompressed files.
//
//   embed_assets <folder> <output.cpp> <function name>
//
// The output defines `const cambrel::host::AssetTable& <function name>()`.

#include "host/asset_table.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
  std::string key;
  std::string bytes;
  std::string brotli;
};

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                        bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) return {};
  out.resize(size);
  return out;
}

// "'sha256-" + Base64 of the digest + "'", the form a policy's script-src accepts.
std::string policyHash(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The bodies of <script> elements without a src attribute. A plain scan is enough for the documents
// the interface build writes; it is not a general HTML parser.
std::vector<std::string> inlineScripts(const std::string& html) {
  std::vector<std::string> scripts;
  const std::string text = lower(html);
  for (std::size_t at = text.find("<script"); at != std::string::npos; at = text.find("<script", at + 1)) {
    const std::size_t tagEnd = text.find('>', at);
    if (tagEnd == std::string::npos) break;
    const std::string tag = text.substr(at, tagEnd - at);
    const std::size_t close = text.find("</script", tagEnd);
    if (close == std::string::npos) break;
    const bool external = tag.find(" src=") != std::string::npos || tag.find("\tsrc=") != std::string::npos ||
                          tag.find("\nsrc=") != std::string::npos;
    if (!external) scripts.push_back(html.substr(tagEnd + 1, close - tagEnd - 1));
    at = close;
  }
  return scripts;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string cppString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A path as a stream writes it, in quotes.
std::string quoted(const fs::path& path) {
  std::ostringstream out;
  out << path;
  return out.str();
}

// The asset table before it is written out: the files, their hash slots, the policy hashes of the
// scripts and, per HTML document, those of its inline scripts.
struct Table {
  std::vector<File> files;  // sorted by key
  std::vector<std::int32_t> slots;
  std::vector<std::string> scriptHashes;
  std::vector<std::pair<std::string, std::vector<std::string>>> documents;
};

// Every regular file under `root`, keyed by its path from there ("/assets/app.js"), sorted by key.
std::optional<std::vector<File>> readFolder(const fs::path& root, std::string& error) {
  std::vector<File> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    File f;
    f.key = "/" + fs::relative(it->path(), root).generic_string();
    auto bytes = readFile(it->path());
    if (!bytes) {
      error = "cannot read " + quoted(it->path());
      return std::nullopt;
    }
    f.bytes = std::move(*bytes);
    files.push_back(std::move(f));
  }
  if (ec) {
    error = "cannot list " + quoted(root) + ": " + ec.message();
    return std::nullopt;
  }
  if (files.empty()) {
    error = quoted(root) + " holds no files";
    return std::nullopt;
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });
  return files;
}

// Open addressing on assetKeyHash, half full at most so that probe runs stay short; the host's
// lookup probes the same way.
std::vector<std::int32_t> slotTable(const std::vector<File>& files) {
  std::size_t slotCount = 1;
  while (slotCount < 2 * files.size() || slotCount < 2) slotCount *= 2;
  std::vector<std::int32_t> slots(slotCount, -1);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::size_t at = cambrel::host::assetKeyHash(files[i].key) & (slotCount - 1);
    while (slots[at] >= 0) at = (at + 1) & (slotCount - 1);
    slots[at] = static_cast<std::int32_t>(i);
  }
  return slots;
}

// Compresses every file and hashes what the page policy must allow.
std::optional<Table> buildTable(std::vector<File> files, std::string& error) {
  Table table;
  for (File& f : files) {
    f.brotli = compress(f.bytes);
    if (f.brotli.empty() && !f.bytes.empty()) {
      error = "cannot compress " + f.key;
      return std::nullopt;
    }
    if (endsWith(f.key, ".js")) table.scriptHashes.push_back(policyHash(f.bytes));
    if (endsWith(f.key, ".html")) {
      std::vector<std::string> hashes;
      for (const std::string& body : inlineScripts(f.bytes)) hashes.push_back(policyHash(body));
      table.documents.emplace_back(f.key, std::move(hashes));
    }
  }
  table.slots = slotTable(files);
  table.files = std::move(files);
  return table;
}

// The C++ source defining `const cambrel::host::AssetTable& <function>()` over `table`.
std::string generatedSource(const Table& table, const std::string& folderName, const std::string& function) {
  const auto& files = table.files;
  std::ostringstream out;
  out << "// Generated by tools/embed_assets from " << folderName << "; do not edit.\n"
      << "#include \"host/asset_table.h\"\n\n#include <string_view>\n\nnamespace {\n\n"
      << "using namespace std::string_view_literals;\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "const unsigned char kData" << i << "[] = {";
    for (std::size_t j = 0; j < files[i].brotli.size(); ++j) {
      out << (j % 24 == 0 ? "\n" : "") << static_cast<unsigned>(static_cast<unsigned char>(files[i].brotli[j])) << ",";
    }
    if (files[i].brotli.empty()) out << "0";
    out << "};\n";
  }
  out << "\nconst cambrel::host::AssetEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "  {" << cppString(files[i].key) << "sv, {kData" << i << ", " << files[i].brotli.size() << "}, "
        << files[i].bytes.size() << "},\n";
  }
  out << "};\n\nconst std::int32_t kSlots[] = {";
  for (std::size_t i = 0; i < table.slots.size(); ++i) out << (i % 16 == 0 ? "\n  " : " ") << table.slots[i] << ",";
  out << "\n};\n\nconst std::string_view kScriptHashes[] = {\n";
  for (const std::string& h : table.scriptHashes) out << "  " << cppString(h) << "sv,\n";
  if (table.scriptHashes.empty()) out << "  \"\"sv,\n";
  out << "};\n\n";
  for (std::size_t i = 0; i < table.documents.size(); ++i) {
    out << "const std::string_view kDocumentHashes" << i << "[] = {";
    for (const std::string& h : table.documents[i].second) out << cppString(h) << "sv, ";
    if (table.documents[i].second.empty()) out << "\"\"sv";
    out << "};\n";
  }
  out << "\nconst cambrel::host::DocumentHashes kDocuments[] = {\n";
  for (std::size_t i = 0; i < table.documents.size(); ++i) {
    out << "  {" << cppString(table.documents[i].first) << "sv, {kDocumentHashes" << i << ", "
        << table.documents[i].second.size() << "}},\n";
  }
  if (table.documents.empty()) out << "  {\"\"sv, {}},\n";
  out << "};\n\n}  // namespace\n\nnamespace cambrel::host {\n\nconst AssetTable& " << function << "() {\n"
      << "  static const AssetTable table{\n"
      << "      {kEntries, " << files.size() << "},\n"
      << "      {kSlots, " << table.slots.size() << "},\n"
      << "      {kScriptHashes, " << table.scriptHashes.size() << "},\n"
      << "      {kDocuments, " << table.documents.size() << "},\n"
      << "  };\n  return table;\n}\n\n}  // namespace cambrel::host\n";
  return out.str();
}

// Rewrites only on change, so that an unchanged interface does not rebuild the host.
bool writeIfChanged(const fs::path& path, const std::string& text) {
  if (auto old = readFile(path); old && *old == text) return true;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_assets <folder> <output.cpp> <function name>\n";
    return 2;
  }
  if (sodium_init() < 0) {
    std::cerr << "embed_assets: libsodium cannot start\n";
    return 1;
  }
  const fs::path root = argv[1];
  std::string error;
  auto files = readFolder(root, error);
  auto table = files ? buildTable(std::move(*files), error) : std::nullopt;
  if (!table) {
    std::cerr << "embed_assets: " << error << "\n";
    return 1;
  }
  if (!writeIfChanged(argv[2], generatedSource(*table, root.filename().generic_string(), argv[3]))) {
    std::cerr << "embed_assets: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
