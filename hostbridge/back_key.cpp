/*
 * Merges a one-shot press flag with a replaceable polled source.
 */
#include "hostbridge/back_key.h"

namespace hostbridge {

namespace {
std::function<bool()>& source() {
  static std::function<bool()> s;
  return s;
}
bool g_pressed = false;
}  // namespace

bool backKeyDown() {
  auto& s = source();
  bool down = g_pressed || (s && s());
  // Clearing on each read keeps one press from being reported twice.
  g_pressed = false;
  return down;
}

void pressBackKey() { g_pressed = true; }

void setBackKeySource(std::function<bool()> s) { source() = std::move(s); }

}  // namespace hostbridge
