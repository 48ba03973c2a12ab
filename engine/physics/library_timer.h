#pragma once
// Times the physics library's own work in an engine's world while it lives:
// every dynamics step (collision detection, solver, integration, from the
// library's pre-tick to its post-tick) and the vehicles' updates inside them.
// For benchmarks that set the engine's whole frame against the library's share;
// the library's types stay behind engine/physics.
//
//   eng::PhysicsLibraryTimer timer(engine);
//   engine.runFrames(600);
//   double library = timer.seconds();
#include <memory>

namespace eng {

class Engine;

class PhysicsLibraryTimer {
 public:
  // Starts timing the bodies and vehicles now in the world (build the scene first).
  explicit PhysicsLibraryTimer(Engine& e);
  // Puts the world back as it was.
  ~PhysicsLibraryTimer();
  PhysicsLibraryTimer(const PhysicsLibraryTimer&) = delete;
  PhysicsLibraryTimer& operator=(const PhysicsLibraryTimer&) = delete;

  double seconds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
