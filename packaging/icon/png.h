#pragma once
// A minimal PNG writer: 8-bit RGBA, one IDAT chunk compressed by zlib.
#include <cstdint>
#include <string>
#include <vector>

namespace icon {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom, straight alpha
};

// The whole PNG file. Throws std::runtime_error when the image's size and bytes disagree.
std::vector<uint8_t> encodePng(const Image& image);

// Writes encodePng(image) to `file`; false when the file cannot be written.
bool writePng(const Image& image, const std::string& file);

}  // namespace icon
