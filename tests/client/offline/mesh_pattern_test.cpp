// What the renderer relies on from the meshes and patterns it is given: every
// triangle wound counter-clockwise seen from its normal's side (the faces
// turned away are culled), and the floor's pattern read back from its cache
// only when the file is whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/mesh_builder.h"
#include "client/patterns.h"
#include "tests/support/fixtures.h"

namespace {

using eng::render::Shape;

class Winding : public testing::TestWithParam<Shape> {};

TEST_P(Winding, EveryTriangleFacesItsNormalEvenTurnedAndStretched) {
  eng::render::MeshRecipe r;
  auto& part = r.add(GetParam(), {1.f, 2.f, -3.f}, {2.f, 0.5f, 3.f}, 0);
  part.rotation = glm::angleAxis(0.7f, glm::normalize(eng::Vec3(1.f, 2.f, 0.5f)));
  part.param = GetParam() == Shape::Wedge ? 40 : 0;
  for (client::Detail d : {client::Detail::Full, client::Detail::Far}) {
    auto v = client::buildMesh(r, d);
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 3, 0u);
    for (size_t t = 0; t < v.size(); t += 3) {
      eng::Vec3 a(v[t].px, v[t].py, v[t].pz), b(v[t + 1].px, v[t + 1].py, v[t + 1].pz), c(v[t + 2].px, v[t + 2].py, v[t + 2].pz);
      eng::Vec3 n(v[t].nx, v[t].ny, v[t].nz);
      EXPECT_GE(glm::dot(glm::cross(b - a, c - a), n), 0.f) << "triangle " << t / 3 << " at detail " << int(d);
    }
  }
}

// Cut coarser, round parts keep their place and size (the same box round
// them) with fewer triangles; boxes and the rest are left as they are.
TEST(CoarseDetail, RoundPartsLoseTrianglesButNotTheirBounds) {
  auto bounds = [](const std::vector<client::MeshVertex>& v) {
    eng::Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& p : v) {
      lo = glm::min(lo, eng::Vec3(p.px, p.py, p.pz));
      hi = glm::max(hi, eng::Vec3(p.px, p.py, p.pz));
    }
    return std::pair(lo, hi);
  };
  for (Shape s : {Shape::Cylinder, Shape::Tyre, Shape::TyreStack}) {
    eng::render::MeshRecipe r;
    r.add(s, {0.f, 1.f, 0.f}, {0.8f, 2.f, 2.f}, 0).param = s == Shape::TyreStack ? 3 : 12;
    auto full = client::buildMesh(r), coarse = client::buildMesh(r, client::Detail::Far);
    SCOPED_TRACE(int(s));
    EXPECT_LT(coarse.size(), full.size() * 3 / 4);
    auto [lo, hi] = bounds(full);
    auto [clo, chi] = bounds(coarse);
    // A hexagon where there were twelve sides reaches 0.87 of the radius across its flats.
    EXPECT_LT(glm::length(lo - clo) + glm::length(hi - chi), 0.3f);
  }
  eng::render::MeshRecipe box;
  box.add(Shape::Box, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, 0);
  EXPECT_EQ(client::buildMesh(box, client::Detail::Far).size(), client::buildMesh(box).size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, Winding,
                         testing::Values(Shape::Box, Shape::Wedge, Shape::Cylinder, Shape::Tyre, Shape::Cone,
                                         Shape::Sphere, Shape::TyreStack));

// The mip levels the client makes itself: each texel the rounded mean of the
// ones it covers, a strip one texel high halved along its length only, and
// every chain ending at 1 x 1.
TEST(MipChain, EachLevelIsTheMeanOfTheOneAboveDownToOneTexel) {
  client::PatternImage two{4, 2, 2, {0, 10, 2, 20, 4, 30, 6, 40, 8, 50, 10, 60, 13, 70, 14, 81}};
  client::PatternImage h = client::halved(two);
  EXPECT_EQ(h.width, 2);
  EXPECT_EQ(h.height, 1);
  EXPECT_EQ(h.pixels, (std::vector<uint8_t>{5, 35, 9, 55}));  // (0+2+8+10)/4, (10+20+50+60)/4; (4+6+13+14)/4 rounded, ...
  client::PatternImage strip{4, 1, 1, {0, 255, 100, 101}};
  EXPECT_EQ(client::halved(strip).pixels, (std::vector<uint8_t>{128, 101}));
  for (client::PatternImage img : {client::bandPattern(), client::crowdPattern(8)}) {
    int levels = 1;
    while (img.width > 1 || img.height > 1) {
      img = client::halved(img);
      ASSERT_EQ(img.pixels.size(), size_t(img.width) * img.height * img.channels);
      ASSERT_LT(++levels, 20);
    }
  }
}

TEST(FloorCache, ReadsBackWhatItWroteAndRemakesADamagedFile) {
  testing_support::TempDir dir;
  client::PatternImage made = client::cachedDirtPattern(dir.path().string());
  ASSERT_EQ(made.pixels.size(), size_t(made.width) * made.height);
  auto file = dir.path() / "floor-dirt.bin";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(client::cachedDirtPattern(dir.path().string()).pixels, made.pixels);
  // Cut short, or longer than it should be: made again, and the file mended.
  for (auto size : {std::uintmax_t(1000), std::filesystem::file_size(file) + 1}) {
    std::filesystem::resize_file(file, size);
    EXPECT_EQ(client::cachedDirtPattern(dir.path().string()).pixels, made.pixels);
    EXPECT_EQ(client::cachedDirtPattern(dir.path().string()).pixels, made.pixels);
  }
  EXPECT_EQ(std::filesystem::file_size(file), made.pixels.size() + 4);
}

}  // namespace
