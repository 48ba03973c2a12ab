#pragma once
// Routines that wait and resume: C++20 coroutines owned by a behaviour.
//
//   eng::Routine ShowIntro() { co_await eng::seconds(3.0f); ... }
//   startRoutine(ShowIntro());
//
// Waits count scaled game time (they stand still at time scale 0). A routine
// stops when its object is deactivated or destroyed, or by stopRoutine(s).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Behaviour;

struct RoutineState : std::enable_shared_from_this<RoutineState> {
  std::coroutine_handle<> handle;
  Behaviour* owner = nullptr;
  std::string name;
  bool done = false;
  bool stopped = false;
  bool running = false;  // inside a resume right now
  uint64_t id = 0;
  std::exception_ptr error;
  ~RoutineState();
  void destroyFrame();
};

class Routine {
 public:
  struct promise_type {
    // Raw: the state owns the frame, never the other way round.
    RoutineState* state = nullptr;
    Routine get_return_object() {
      auto s = std::make_shared<RoutineState>();
      s->handle = std::coroutine_handle<promise_type>::from_promise(*this);
      state = s.get();
      return Routine(std::move(s));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      state->done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { state->error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  Routine(Routine&&) = default;
  Routine& operator=(Routine&&) = default;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  // A routine that was never started is freed with its object.
  ~Routine();

  std::shared_ptr<RoutineState> release() { return std::move(state_); }

 private:
  std::shared_ptr<RoutineState> state_;
};

// A handle on a started routine, for stopRoutine.
struct RoutineHandle {
  std::weak_ptr<RoutineState> state;
  bool running() const {
    auto s = state.lock();
    return s && !s->done && !s->stopped;
  }
};

// The routine currently being resumed by the engine (set around each resume).
RoutineState* currentRoutine();

namespace detail {
void scheduleRoutineWait(RoutineState* state, double seconds, bool realtime);
void scheduleRoutineNextFrame(RoutineState* state);
void scheduleRoutineUntil(RoutineState* state, std::function<bool()> pred);
}  // namespace detail

// co_await seconds(s): resume after s seconds of scaled game time.
struct WaitSeconds {
  double seconds;
  bool realtime = false;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const { detail::scheduleRoutineWait(currentRoutine(), seconds, realtime); }
  void await_resume() const noexcept {}
};
inline WaitSeconds seconds(double s) { return WaitSeconds{s, false}; }
inline WaitSeconds secondsRealtime(double s) { return WaitSeconds{s, true}; }

// co_await nextFrame(): resume in the next frame.
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const { detail::scheduleRoutineNextFrame(currentRoutine()); }
  void await_resume() const noexcept {}
};
inline WaitNextFrame nextFrame() { return {}; }

// co_await until(pred): resume in the first frame pred() is true (checked once per frame).
struct WaitUntil {
  std::function<bool()> pred;
  bool await_ready() const { return pred && pred(); }
  void await_suspend(std::coroutine_handle<>) const { detail::scheduleRoutineUntil(currentRoutine(), pred); }
  void await_resume() const noexcept {}
};
inline WaitUntil until(std::function<bool()> pred) { return WaitUntil{std::move(pred)}; }

}  // namespace eng
