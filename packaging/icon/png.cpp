/*
 * Turns RGBA pixels into a PNG byte stream in memory, then saves it in one write. Rows are
 * filtered into one buffer, that buffer is compressed whole, and the result is wrapped in
 * length-and-CRC framed chunks behind the signature. Saving encodes first, so a bad image throws
 * before the target file is truncated.
 */
#include "packaging/icon/png.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace icon {

namespace {

// Most significant byte first, as PNG requires: 258 becomes 0, 0, 1, 2.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// length, type, data, then the CRC of type and data.
void chunk(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  // Marks where the type begins, so that the CRC leaves out the length.
  const size_t typeAt = out.size();
  // Four of the five array elements: the literal's closing NUL stays out.
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + typeAt, uInt(out.size() - typeAt));
  put32(out, uint32_t(crc));
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& im) {
  if (im.width <= 0 || im.height <= 0 || im.rgba.size() != size_t(im.width) * size_t(im.height) * 4)
    throw std::runtime_error("png: image size and pixel bytes disagree");
  const size_t row = size_t(im.width) * 4;
  // Each row starts with its filter type; "Up" (2) turns flat vertical runs into zeros.
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * size_t(im.height));
  for (int y = 0; y < im.height; ++y) {
    const uint8_t* cur = im.rgba.data() + row * size_t(y);
    raw.push_back(y == 0 ? 0 : 2);
    const uint8_t* above = y == 0 ? cur : cur - row;  // not cur[i - row]: that index wraps below 0
    // The cast wraps modulo 256: 10 below 20 is stored as 246, and a reader adding 20 gets 10
    // back.
    for (size_t i = 0; i < row; ++i) raw.push_back(y == 0 ? cur[i] : uint8_t(cur[i] - above[i]));
  }
  // Worst-case capacity going in; compress2 replaces it with the real length.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("png: compression failed");
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, uint32_t(im.width));
  put32(header, uint32_t(im.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

bool writePng(const Image& image, const std::string& file) {
  std::vector<uint8_t> bytes = encodePng(image);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open or write leaves the stream failed, so this one test covers both.
  return bool(out.flush());
}

}  // namespace icon
