#pragma once
// A picture in memory, as the icon is drawn: 8-bit straight-alpha RGBA.
#include <cstdint>
#include <vector>

namespace icon {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom, straight alpha
};

}  // namespace icon
