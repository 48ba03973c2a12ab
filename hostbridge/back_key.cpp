#include "hostbridge/back_key.h"

namespace hostbridge {

namespace {
std::function<bool()>& source() {
  static std::function<bool()> s;
  return s;
}
}  // namespace

bool backKeyDown() {
  auto& s = source();
  return s && s();
}

void setBackKeySource(std::function<bool()> s) { source() = std::move(s); }

}  // namespace hostbridge
