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
  std::vector<File> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    File f;
    f.key = "/" + fs::relative(it->path(), root).generic_string();
    auto bytes = readFile(it->path());
    if (!bytes) {
      std::cerr << "embed_assets: cannot read " << it->path() << "\n";
      return 1;
    }
    f.bytes = std::move(*bytes);
    files.push_back(std::move(f));
  }
  if (ec) {
    std::cerr << "embed_assets: cannot list " << root << ": " << ec.message() << "\n";
    return 1;
  }
  if (files.empty()) {
    std::cerr << "embed_assets: " << root << " holds no files\n";
    return 1;
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });

  std::vector<std::string> scriptHashes;
  std::vector<std::pair<std::string, std::vector<std::string>>> documents;
  for (File& f : files) {
    f.brotli = compress(f.bytes);
    if (f.brotli.empty() && !f.bytes.empty()) {
      std::cerr << "embed_assets: cannot compress " << f.key << "\n";
      return 1;
    }
    if (endsWith(f.key, ".js")) scriptHashes.push_back(policyHash(f.bytes));
    if (endsWith(f.key, ".html")) {
      std::vector<std::string> hashes;
      for (const std::string& body : inlineScripts(f.bytes)) hashes.push_back(policyHash(body));
      documents.emplace_back(f.key, std::move(hashes));
    }
  }

  // Half full at most, so that probe runs stay short.
  std::size_t slotCount = 1;
  while (slotCount < 2 * files.size() || slotCount < 2) slotCount *= 2;
  std::vector<std::int32_t> slots(slotCount, -1);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::size_t at = cambrel::host::assetKeyHash(files[i].key) & (slotCount - 1);
    while (slots[at] >= 0) at = (at + 1) & (slotCount - 1);
    slots[at] = static_cast<std::int32_t>(i);
  }

  std::ostringstream out;
  out << "// Generated by tools/embed_assets from " << root.filename().generic_string() << "; do not edit.\n"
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
  for (std::size_t i = 0; i < slots.size(); ++i) out << (i % 16 == 0 ? "\n  " : " ") << slots[i] << ",";
  out << "\n};\n\nconst std::string_view kScriptHashes[] = {\n";
  for (const std::string& h : scriptHashes) out << "  " << cppString(h) << "sv,\n";
  if (scriptHashes.empty()) out << "  \"\"sv,\n";
  out << "};\n\n";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    out << "const std::string_view kDocumentHashes" << i << "[] = {";
    for (const std::string& h : documents[i].second) out << cppString(h) << "sv, ";
    if (documents[i].second.empty()) out << "\"\"sv";
    out << "};\n";
  }
  out << "\nconst cambrel::host::DocumentHashes kDocuments[] = {\n";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    out << "  {" << cppString(documents[i].first) << "sv, {kDocumentHashes" << i << ", "
        << documents[i].second.size() << "}},\n";
  }
  if (documents.empty()) out << "  {\"\"sv, {}},\n";
  out << "};\n\n}  // namespace\n\nnamespace cambrel::host {\n\nconst AssetTable& " << argv[3] << "() {\n"
      << "  static const AssetTable table{\n"
      << "      {kEntries, " << files.size() << "},\n"
      << "      {kSlots, " << slots.size() << "},\n"
      << "      {kScriptHashes, " << scriptHashes.size() << "},\n"
      << "      {kDocuments, " << documents.size() << "},\n"
      << "  };\n  return table;\n}\n\n}  // namespace cambrel::host\n";

  // Rewrite only on change, so that an unchanged interface does not rebuild the host.
  const std::string text = out.str();
  if (auto old = readFile(argv[2]); old && *old == text) return 0;
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) {
    std::cerr << "embed_assets: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
