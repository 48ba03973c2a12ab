#pragma once
// The mission clock's label text: at least two integer digits and exactly one
// decimal, rounded half away from zero (9.5 -> "09.5", 125 -> "125.0", 9.96 -> "10.0").
#include <string>

namespace gameplay {

std::string formatClock(float seconds);

}  // namespace gameplay
