/*
 * Keeps the current routine of each thread, hands routine waits to the engine's scheduler and
 * frees coroutine frames.
 */
#include "engine/core/routine.h"

#include "engine/core/engine_internal.h"
#include "engine/core/log.h"

namespace eng {

namespace {
thread_local RoutineState* t_current = nullptr;
}

RoutineState* currentRoutine() { return t_current; }

namespace detail {
void setCurrentRoutine(RoutineState* s) { t_current = s; }

void scheduleRoutineWait(RoutineState* s, double seconds, bool realtime) {
  // Without a state there is nothing to resume later, so the wait is logged and not scheduled.
  if (!s) {
    log::error("a routine waited outside the engine's resume");
    return;
  }
  internal::EngineCore::scheduleRoutine(Engine::current(), s, seconds, realtime);
}
void scheduleRoutineNextFrame(RoutineState* s) {
  if (!s) {
    log::error("a routine waited outside the engine's resume");
    return;
  }
  internal::EngineCore::scheduleRoutineNextFrame(Engine::current(), s);
}
void scheduleRoutineUntil(RoutineState* s, std::function<bool()> pred) {
  if (!s) {
    log::error("a routine waited outside the engine's resume");
    return;
  }
  internal::EngineCore::scheduleRoutineUntil(Engine::current(), s, std::move(pred));
}
}  // namespace detail

// The member is cleared before destroy(), because that runs the destructors of the frame's locals,
// which might lead back here. A repeated call finds null and does nothing.
void RoutineState::destroyFrame() {
  if (handle) {
    auto h = handle;
    handle = nullptr;
    h.destroy();
  }
}

// Frees the frame of a routine dropped while still waiting.
RoutineState::~RoutineState() { destroyFrame(); }

Routine::~Routine() = default;

}  // namespace eng
