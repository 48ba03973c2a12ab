#pragma once
// Listener lists of the UI controls (a button's onClick, a slider's
// onValueChanged). Each listener runs guarded: an error in one becomes a log
// line and the others still run.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace eng::ui {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns a handle for remove().
  int add(Listener fn) {
    listeners_.emplace_back(++next_, std::move(fn));
    return next_;
  }
  void remove(int handle) {
    std::erase_if(listeners_, [&](const auto& p) { return p.first == handle; });
  }
  void clear() { listeners_.clear(); }
  size_t size() const { return listeners_.size(); }
  bool empty() const { return listeners_.empty(); }

  // Runs every listener in the order added; `where` names the control in error lines.
  void invoke(const std::string& where, Args... args) const {
    auto copy = listeners_;  // a listener may add or remove listeners
    for (auto& entry : copy) {
      auto& fn = entry.second;  // not a structured binding: clang 14 (the fuzz build) cannot capture one
      if (fn) Engine::guarded(where, [&] { fn(args...); });
    }
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 0;
};

}  // namespace eng::ui
