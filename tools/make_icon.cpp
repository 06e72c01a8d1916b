// Writes the desktop's icon files from the program's icon: ptrevok.svg and ptrevok-N.png for each
// size N given (from 1 to 1024 pixels; see ScaledPixelArgb for sizes that are not multiples of 32).
// Usage: make_icon OUTPUT_DIRECTORY SIZE...
#include <zlib.h>

#include <algorithm>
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

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBigEndian(png, std::uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBigEndian(png, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// Compressed as tightly as zlib can: the pictures are a few large areas of one colour.
Bytes Zlib(const Bytes& raw) {
  uLongf length = compressBound(uLong(raw.size()));
  Bytes out(length);
  if (compress2(out.data(), &length, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    std::fprintf(stderr, "make_icon: zlib failed\n");
    std::exit(1);
  }
  out.resize(length);
  return out;
}

// The icon at SIZE_PX: each pixel is the average of the 32-pixel picture under it, by area and
// weighted by opacity. At a multiple of 32 a pixel lies inside one pixel of the picture, so the
// squares stay sharp; at 16 and 48 a pixel straddling an edge takes the share of each side, the
// way any picture is shrunk, rather than dropping or doubling whole rows of the picture.
// Lengths are counted in units of 1 / SIZE_PX of a picture pixel, so all the sums are exact.
std::uint32_t ScaledPixelArgb(int size_px, int x, int y) {
  const auto overlap = [size_px](int pixel, int source) {
    return std::min((pixel + 1) * kIconSizePx, (source + 1) * size_px) -
           std::max(pixel * kIconSizePx, source * size_px);
  };
  std::uint64_t alpha_sum = 0;
  std::uint64_t colour_sums[3] = {};
  for (int source_y = y * kIconSizePx / size_px; source_y * size_px < (y + 1) * kIconSizePx;
       ++source_y) {
    for (int source_x = x * kIconSizePx / size_px; source_x * size_px < (x + 1) * kIconSizePx;
         ++source_x) {
      const std::uint32_t argb = IconPixelArgb(source_x, source_y);
      const std::uint64_t weight =
          std::uint64_t(overlap(x, source_x) * overlap(y, source_y)) * (argb >> 24);
      alpha_sum += weight;
      for (int channel = 0; channel < 3; ++channel) {
        colour_sums[channel] += weight * ((argb >> (16 - 8 * channel)) & 0xFF);
      }
    }
  }
  // A whole pixel's area is kIconSizePx squared units.
  constexpr std::uint64_t kArea = kIconSizePx * kIconSizePx;
  const std::uint64_t alpha = (alpha_sum + kArea / 2) / kArea;
  if (alpha == 0) return 0;
  std::uint32_t argb = std::uint32_t(alpha) << 24;
  for (int channel = 0; channel < 3; ++channel) {
    const std::uint64_t value = (2 * colour_sums[channel] + alpha_sum) / (2 * alpha_sum);
    argb |= std::uint32_t(value) << (16 - 8 * channel);
  }
  return argb;
}

// An indexed picture, each colour once in the palette and its opacity in tRNS; a picture of more
// colours than a palette holds is written with red, green, blue and opacity in every pixel.
Bytes Png(int size_px) {
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> palette;
  for (int y = 0; y < size_px; ++y) {
    for (int x = 0; x < size_px; ++x) {
      const std::uint32_t argb = ScaledPixelArgb(size_px, x, y);
      pixels.push_back(argb);
      if (std::find(palette.begin(), palette.end(), argb) == palette.end()) palette.push_back(argb);
    }
  }
  const bool indexed = palette.size() <= 256;
  Bytes raw;
  for (int y = 0; y < size_px; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < size_px; ++x) {
      const std::uint32_t argb = pixels[std::size_t(y * size_px + x)];
      if (indexed) {
        raw.push_back(
            std::uint8_t(std::find(palette.begin(), palette.end(), argb) - palette.begin()));
      } else {
        for (const int shift : {16, 8, 0, 24}) raw.push_back(std::uint8_t(argb >> shift));
      }
    }
  }
  Bytes header;
  PutBigEndian(header, std::uint32_t(size_px));
  PutBigEndian(header, std::uint32_t(size_px));
  // 8 bits a sample; colour type 3 is a palette, 6 red, green, blue and opacity.
  header.insert(header.end(), {8, std::uint8_t(indexed ? 3 : 6), 0, 0, 0});
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  if (indexed) {
    Bytes colours, alphas;
    for (const std::uint32_t argb : palette) {
      for (const int shift : {16, 8, 0}) colours.push_back(std::uint8_t(argb >> shift));
      alphas.push_back(std::uint8_t(argb >> 24));
    }
    PutChunk(png, "PLTE", colours);
    PutChunk(png, "tRNS", alphas);
  }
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
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "make_icon: %s is not a size from 1 to 1024\n", argv[i]);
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
