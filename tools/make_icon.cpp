// Writes the desktop's icon files from the program's icon: ptrevok.svg and ptrevok-N.png for each
// size N given (a multiple of the icon's 32 pixels, so every pixel stays a sharp square).
// Usage: make_icon OUTPUT_DIRECTORY SIZE...
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/window_icon.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBigEndian(png, std::uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBigEndian(png, Crc32(body.data(), body.size()));
}

// A zlib stream of stored blocks: the pictures are small, and no compressor is needed to build.
Bytes Zlib(const Bytes& raw) {
  Bytes out{0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(std::uint8_t(length));
    out.push_back(std::uint8_t(length >> 8));
    out.push_back(std::uint8_t(~length));
    out.push_back(std::uint8_t(~length >> 8));
    out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + length));
    at += length;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

// An indexed picture: each colour of the icon once in the palette, transparency in tRNS.
Bytes Png(int size_px) {
  const int scale = size_px / kIconSizePx;
  std::vector<std::uint32_t> palette;
  Bytes raw;
  for (int y = 0; y < size_px; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < size_px; ++x) {
      const std::uint32_t argb = IconPixelArgb(x / scale, y / scale);
      std::size_t index = 0;
      while (index < palette.size() && palette[index] != argb) ++index;
      if (index == palette.size()) palette.push_back(argb);
      raw.push_back(std::uint8_t(index));
    }
  }
  Bytes header;
  PutBigEndian(header, std::uint32_t(size_px));
  PutBigEndian(header, std::uint32_t(size_px));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits a pixel, palette
  Bytes colours, alphas;
  for (const std::uint32_t argb : palette) {
    for (const int shift : {16, 8, 0}) colours.push_back(std::uint8_t(argb >> shift));
    alphas.push_back(std::uint8_t(argb >> 24));
  }
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "PLTE", colours);
  PutChunk(png, "tRNS", alphas);
  PutChunk(png, "IDAT", Zlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

// One rectangle for each run of a colour along a row.
std::string Svg() {
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kIconSizePx << "\" height=\""
      << kIconSizePx << "\" viewBox=\"0 0 " << kIconSizePx << ' ' << kIconSizePx
      << "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < kIconSizePx; ++y) {
    for (int x = 0; x < kIconSizePx;) {
      const std::uint32_t argb = IconPixelArgb(x, y);
      int end = x + 1;
      while (end < kIconSizePx && IconPixelArgb(end, y) == argb) ++end;
      if (argb >> 24) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", unsigned(argb & 0xFFFFFF));
        svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
            << "\" height=\"1\" fill=\"" << colour << "\"/>\n";
      }
      x = end;
    }
  }
  svg << "</svg>\n";
  return svg.str();
}

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  return bool(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon OUTPUT_DIRECTORY SIZE...\n");
    return 2;
  }
  const std::string directory = argv[1];
  bool written = Write(directory + "/ptrevok.svg", Svg());
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < kIconSizePx || size % kIconSizePx != 0) {
      std::fprintf(stderr, "make_icon: %s is not a multiple of %d\n", argv[i], kIconSizePx);
      return 2;
    }
    const Bytes png = Png(size);
    written =
        Write(directory + "/ptrevok-" + argv[i] + ".png", std::string(png.begin(), png.end())) &&
        written;
  }
  if (!written) std::fprintf(stderr, "make_icon: cannot write to %s\n", directory.c_str());
  return written ? 0 : 1;
}
