/*
 * Checks the PNG writer and the icon drawing by reading the written bytes back. chunks() splits a
 * file and checks its framing, decode() takes those chunks, inflates the pixel data and undoes the
 * row filters, and the tests compare the result with the source image or probe its colours at
 * chosen spots.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "art/icon/icon_art.h"
#include "packaging/icon/png.h"

namespace {

// PNG numbers are stored high byte first, so 00 00 01 2C reads as 300. The caller must make sure
// that four bytes are there from `at` on.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Reads the file back the way a viewer does: signature, chunks with their CRCs.
std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
  const std::vector<uint8_t> sig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(sig.begin(), sig.end(), png.begin()));
  std::vector<Chunk> out;
  size_t at = 8;
  // A chunk without data still takes 12 bytes: 4 each for length, type and CRC.
  while (at + 12 <= png.size()) {
    uint32_t len = be32(png, at);
    EXPECT_LE(at + 12 + len, png.size());
    Chunk c{std::string(png.begin() + at + 4, png.begin() + at + 8),
            std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + len)};
    // The CRC covers the type and the data but not the length field, hence the start at + 4 and
    // the size 4 + len.
    uLong crc = crc32(0L, png.data() + at + 4, uInt(4 + len));
    EXPECT_EQ(be32(png, at + 8 + len), uint32_t(crc)) << c.type;
    out.push_back(std::move(c));
    at += 12 + len;
  }
  EXPECT_EQ(at, png.size());
  return out;
}

// The pixels back from an RGBA file written with filters None and Up.
icon::Image decode(const std::vector<uint8_t>& png) {
  auto cs = chunks(png);
  EXPECT_GE(cs.size(), 3u);
  EXPECT_EQ(cs.front().type, "IHDR");
  EXPECT_EQ(cs.back().type, "IEND");
  icon::Image im;
  const auto& h = cs.front().data;
  im.width = int(be32(h, 0));
  im.height = int(be32(h, 4));
  EXPECT_EQ(std::vector<uint8_t>(h.begin() + 8, h.end()), (std::vector<uint8_t>{8, 6, 0, 0, 0}));
  std::vector<uint8_t> packed;
  // The IDAT chunks together hold one zlib stream, so they are joined before inflating.
  for (auto& c : cs)
    if (c.type == "IDAT") packed.insert(packed.end(), c.data.begin(), c.data.end());
  const size_t row = size_t(im.width) * 4;
  // Each row has one filter byte ahead of its pixels: a 5 by 3 image inflates to (20 + 1) * 3 = 63
  // bytes.
  std::vector<uint8_t> raw((row + 1) * size_t(im.height));
  uLongf rawSize = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())), Z_OK);
  EXPECT_EQ(rawSize, raw.size());
  for (int y = 0; y < im.height; ++y) {
    uint8_t filter = raw[(row + 1) * size_t(y)];
    const uint8_t* src = raw.data() + (row + 1) * size_t(y) + 1;
    for (size_t i = 0; i < row; ++i) {
      // rgba grows by one byte a step, so the byte one row back from its end is the one directly
      // above. The first row has none and counts it as 0.
      uint8_t up = y > 0 ? im.rgba[im.rgba.size() - row] : 0;
      EXPECT_TRUE(filter == 0 || filter == 2);
      // The sum wraps at 256, as the Up filter requires: 100 over 200 gives 44.
      im.rgba.push_back(uint8_t(src[i] + (filter == 2 ? up : 0)));
    }
  }
  return im;
}

TEST(Png, RoundTripsEveryByteOfAnOddSizedImage) {
  icon::Image im{5, 3, {}};
  for (int i = 0; i < 5 * 3 * 4; ++i) im.rgba.push_back(uint8_t(i * 37 + (i % 4 == 3 ? 0 : 200)));
  icon::Image back = decode(icon::encodePng(im));
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, im.rgba);
}

TEST(Png, RefusesAnImageWhoseBytesDoNotMatchItsSize) {
  // A 4 by 4 image needs 64 bytes, not 10.
  EXPECT_THROW(icon::encodePng(icon::Image{4, 4, std::vector<uint8_t>(10)}), std::runtime_error);
  EXPECT_THROW(icon::encodePng(icon::Image{0, 4, {}}), std::runtime_error);
}

struct Px {
  const icon::Image& im;
  // Takes fractions of the image, so one spot serves all sizes; the min keeps 1.0 on the last
  // pixel.
  const uint8_t* at(float x, float y) const {
    int px = std::min(im.width - 1, int(x * im.width)), py = std::min(im.height - 1, int(y * im.height));
    return im.rgba.data() + (size_t(py) * size_t(im.width) + size_t(px)) * 4;
  }
};

// Every installed size shows the truck on its tile: see-through corners, an
// opaque tile, the red body and the dark tyres where they belong.
TEST(Icon, EverySizeShowsTheTruckOnAnOpaqueTile) {
  for (int size : icon::kIconSizes) {
    SCOPED_TRACE(size);
    icon::Image im = decode(icon::encodePng(icon::drawIcon(size)));
    ASSERT_EQ(im.width, size);
    ASSERT_EQ(im.height, size);
    Px p{im};
    EXPECT_EQ(p.at(0, 0)[3], 0);
    EXPECT_EQ(p.at(0.999f, 0.999f)[3], 0);
    EXPECT_EQ(p.at(0.5f, 0.1f)[3], 255);
    const uint8_t* body = p.at(0.2f, 0.52f);
    EXPECT_GT(body[0], 180);
    EXPECT_LT(body[1], 120);
    const uint8_t* tyre = p.at(0.31f, 0.60f);
    EXPECT_LT(tyre[0] + tyre[1] + tyre[2], 120);
    EXPECT_EQ(tyre[3], 255);
  }
}

}  // namespace
