#pragma once
// The engine's entry points for the rest of engine/core only (behaviours'
// delayed calls and routines, objects' activation). Nothing outside
// engine/core includes this header; game code goes through Behaviour and
// GameObject.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace eng::internal {

struct EngineCore {
  static void scheduleInvoke(Engine& e, Behaviour* b, const std::string& method, double delay, double repeat) {
    e.scheduleInvoke(b, method, delay, repeat);
  }
  static void cancelInvokes(Engine& e, Behaviour* b, const std::string* method) { e.cancelInvokes(b, method); }
  static bool hasInvoke(const Engine& e, const Behaviour* b, const std::string& method) {
    return e.hasInvoke(b, method);
  }
  static void scheduleRoutine(Engine& e, RoutineState* s, double delay, bool realtime) {
    e.scheduleRoutine(s, delay, realtime);
  }
  static void scheduleRoutineNextFrame(Engine& e, RoutineState* s) { e.scheduleRoutineNextFrame(s); }
  static void scheduleRoutineUntil(Engine& e, RoutineState* s, std::function<bool()> pred) {
    e.scheduleRoutineUntil(s, std::move(pred));
  }
  static void resumeRoutine(Engine& e, const std::shared_ptr<RoutineState>& s) { e.resumeRoutine(s); }
  static void onActivationChanged(Engine& e, GameObject* obj, bool nowActive) { e.onActivationChanged(obj, nowActive); }
  static void behaviourEnabledChanged(Engine& e, Behaviour* b) { e.behaviourEnabledChanged(b); }
  // A component added to a live, active object comes to life at once.
  static void activate(Engine& e, Component* c) { e.activate(c); }
};

}  // namespace eng::internal
