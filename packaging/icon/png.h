#pragma once
// A minimal PNG writer: 8-bit RGBA, one IDAT chunk compressed by zlib.
#include <cstdint>
#include <string>
#include <vector>

#include "art/icon/image.h"

namespace icon {

// The whole PNG file. Throws std::runtime_error when the image's size and bytes disagree.
std::vector<uint8_t> encodePng(const Image& image);

// Writes encodePng(image) to `file`; false when the file cannot be written.
bool writePng(const Image& image, const std::string& file);

}  // namespace icon
