// Cost of a physics frame with an arena's worth of trucks, against a frame with
// one box resting on the floor. Prints "ratio physics_arena X" (and
// physics_boxes) at the end. Each iteration is one engine frame holding exactly
// one fixed step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/ratio_report.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/vehicle.h"

namespace {

constexpr float kStep = 0.02f;

std::unique_ptr<eng::Engine> arena() {
  auto e = std::make_unique<eng::Engine>();
  auto* f = e->createObject("Floor");
  f->setPosition({0, -0.5f, 0});
  f->addComponent<eng::BoxCollider>(eng::Vec3(120, 1, 120));
  const float half = 60.f;
  struct Wall {
    eng::Vec3 c, s;
  } walls[] = {{{0, 2, half}, {120, 4, 1}}, {{0, 2, -half}, {120, 4, 1}}, {{half, 2, 0}, {1, 4, 120}}, {{-half, 2, 0}, {1, 4, 120}}};
  for (auto& w : walls) {
    auto* o = e->createObject("Wall");
    o->setPosition(w.c);
    o->addComponent<eng::BoxCollider>(w.s);
  }
  return e;
}

void BM_OneRestingBox(benchmark::State& state) {
  auto e = arena();
  auto* b = e->createObject("Box");
  b->setPosition({0, 0.5f, 0});
  b->addComponent<eng::RigidBody>();
  b->addComponent<eng::BoxCollider>(eng::Vec3(1));
  e->runFrames(100, kStep);
  for (auto _ : state) e->step(kStep);
}
BENCHMARK(BM_OneRestingBox);

// The player and six opponents hunting it, with crashes and recoveries.
void BM_ArenaSevenTrucks(benchmark::State& state) {
  auto e = arena();
  auto* player = eng::buildTruck(*e, "Player");
  player->setTag("Player");
  player->setPosition({0, 1.8f, 0});
  player->addComponent<eng::AIDriver>()->targetTag = "Enemy";
  for (int i = 0; i < 6; ++i) {
    auto* t = eng::buildTruck(*e, "Enemy" + std::to_string(i));
    t->setTag("Enemy");
    float a = float(i) * 60.f;
    t->setPositionAndRotation(eng::headingToQuat(a) * eng::Vec3(0, 0, 30) + eng::Vec3(0, 1.8f, 0),
                              eng::headingToQuat(a + 180.f));
    t->addComponent<eng::AIDriver>();
  }
  e->runFrames(100, kStep);
  for (auto _ : state) e->step(kStep);
}
BENCHMARK(BM_ArenaSevenTrucks);

// Forty loose boxes tumbling about: many contact pairs beginning and ending.
void BM_FortyBoxes(benchmark::State& state) {
  auto e = arena();
  for (int i = 0; i < 40; ++i) {
    auto* b = e->createObject("Box");
    b->setPosition({float(i % 8) * 1.5f - 6.f, 1.f + float(i / 8) * 1.2f, 0});
    auto* rb = b->addComponent<eng::RigidBody>();
    rb->setNeverSleep(true);
    rb->setRestitution(0.6f);
    b->addComponent<eng::BoxCollider>(eng::Vec3(1));
  }
  e->runFrames(50, kStep);
  int n = 0;
  for (auto _ : state) {
    if (++n % 100 == 0)  // kick them up again now and then
      for (auto* rb : e->findObjectsOfType<eng::RigidBody>()) rb->addImpulse({0, 6, 0});
    e->step(kStep);
  }
}
BENCHMARK(BM_FortyBoxes);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReport report;
  if (!bench::runBenchmarks(argc, argv, report)) return 1;
  report.ratio("physics_arena", "BM_ArenaSevenTrucks", "BM_OneRestingBox");
  report.ratio("physics_boxes", "BM_FortyBoxes", "BM_OneRestingBox");
  return 0;
}
