/*
 * Adds up the time Bullet spends in its steps and in the actions attached to bodies. Tick
 * callbacks bracket each step, while wrappers time the actions, which the world runs before
 * stepping, outside those callbacks. Both feed one Stopwatch for as long as the timer lives.
 */
#include "engine/physics/library_timer.h"

#include <chrono>
#include <vector>

#include "engine/physics/physics_internal.h"

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;

struct Stopwatch {
  Clock::time_point began;
  double seconds = 0.0;
  static void pre(btDynamicsWorld* w, btScalar) { static_cast<Stopwatch*>(w->getWorldUserInfo())->began = Clock::now(); }
  static void post(btDynamicsWorld* w, btScalar) {
    auto* c = static_cast<Stopwatch*>(w->getWorldUserInfo());
    // Accumulates across steps: 2 ms and then 3 ms leave 0.005.
    c->seconds += std::chrono::duration<double>(Clock::now() - c->began).count();
  }
};

// Stands in for a vehicle's action for as long as the timer lives, and times it.
struct TimedAction : btActionInterface {
  btActionInterface* inner = nullptr;
  Stopwatch* clock = nullptr;
  void updateAction(btCollisionWorld* w, btScalar dt) override {
    auto t0 = Clock::now();
    inner->updateAction(w, dt);
    clock->seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  void debugDraw(btIDebugDraw* d) override { inner->debugDraw(d); }
};

}  // namespace

struct PhysicsLibraryTimer::Impl {
  explicit Impl(physics_detail::WorldImpl& world) : w(world) {}
  physics_detail::WorldImpl& w;
  Stopwatch clock;
  std::vector<std::unique_ptr<TimedAction>> wrapped;
};

PhysicsLibraryTimer::PhysicsLibraryTimer(Engine& e) : impl_(std::make_unique<Impl>(PhysicsWorld::of(e).impl())) {
  auto& w = impl_->w;
  w.world.setInternalTickCallback(&Stopwatch::pre, &impl_->clock, true);
  // Each call also replaces the world's single user-info pointer, so both must pass the same
  // clock.
  w.world.setInternalTickCallback(&Stopwatch::post, &impl_->clock, false);
  for (auto& b : w.bodies)
    for (auto& link : b->actions) {
      auto t = std::make_unique<TimedAction>();
      t->inner = link.action;
      t->clock = &impl_->clock;
      link.action = t.get();
      // Moving the unique_ptr leaves the wrapper at its address, so link.action stays valid.
      impl_->wrapped.push_back(std::move(t));
    }
}

// Clears the callbacks before the clock they point to is freed, then restores links still holding
// this timer's wrappers; actions attached later were never wrapped and stay untouched.
PhysicsLibraryTimer::~PhysicsLibraryTimer() {
  auto& w = impl_->w;
  w.world.setInternalTickCallback(nullptr, nullptr, true);
  w.world.setInternalTickCallback(nullptr, nullptr, false);
  for (auto& b : w.bodies)
    for (auto& link : b->actions)
      for (auto& t : impl_->wrapped)
        if (link.action == t.get()) link.action = t->inner;
}

double PhysicsLibraryTimer::seconds() const { return impl_->clock.seconds; }

}  // namespace eng
