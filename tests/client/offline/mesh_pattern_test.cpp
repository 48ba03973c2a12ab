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
  auto v = client::buildMesh(r);
  ASSERT_FALSE(v.empty());
  ASSERT_EQ(v.size() % 3, 0u);
  for (size_t t = 0; t < v.size(); t += 3) {
    eng::Vec3 a(v[t].px, v[t].py, v[t].pz), b(v[t + 1].px, v[t + 1].py, v[t + 1].pz), c(v[t + 2].px, v[t + 2].py, v[t + 2].pz);
    eng::Vec3 n(v[t].nx, v[t].ny, v[t].nz);
    EXPECT_GE(glm::dot(glm::cross(b - a, c - a), n), 0.f) << "triangle " << t / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Winding,
                         testing::Values(Shape::Box, Shape::Wedge, Shape::Cylinder, Shape::Tyre, Shape::Cone,
                                         Shape::Sphere, Shape::TyreStack));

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
