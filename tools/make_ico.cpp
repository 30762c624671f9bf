// cambrel-make-ico <out.ico> <image.png>...: an icon group whose images are stored as PNG, as the
// Windows executable's icon resource takes them (one directory entry per image, sizes from the PNGs).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
std::uint32_t big32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: cambrel-make-ico <out.ico> <image.png>...\n", stderr);
    return 2;
  }
  std::vector<std::vector<std::uint8_t>> images;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The width and height stand in the IHDR chunk right after the 8-byte signature.
    if (png.size() < 24 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G') {
      std::fprintf(stderr, "%s is not a PNG image\n", argv[i]);
      return 1;
    }
    images.push_back(std::move(png));
  }
  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const auto& png : images) {
    const std::uint32_t width = big32(png, 16);
    const std::uint32_t height = big32(png, 20);
    out.push_back(width >= 256 ? 0 : static_cast<std::uint8_t>(width));  // 0 means 256
    out.push_back(height >= 256 ? 0 : static_cast<std::uint8_t>(height));
    out.push_back(0);  // no palette
    out.push_back(0);
    put16(out, 1);   // colour planes
    put16(out, 32);  // bits per pixel
    put32(out, static_cast<std::uint32_t>(png.size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(png.size());
  }
  for (const auto& png : images) out.insert(out.end(), png.begin(), png.end());
  std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return 0;
}
