#include "gameplay/clock_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace gameplay {

std::string formatClock(float seconds) {
  if (std::isnan(seconds)) return "NaN";
  if (std::isinf(seconds)) return seconds > 0 ? "Infinity" : "-Infinity";

  // Round the shortest decimal text of the float, so 9.95f (stored as
  // 9.9499998...) reads 10.0 as the player would expect from "9.95".
  // Worked in one buffer (the clocks are written every frame): room in front
  // for a carry, a leading zero and the sign; the largest float has 39 digits.
  char buf[64];
  char* begin = buf + 8;
  char* end = std::to_chars(begin, buf + sizeof buf - 2, std::fabs(seconds), std::chars_format::fixed).ptr;
  char* dot = std::find(begin, end, '.');
  int tenth = dot + 1 < end ? dot[1] - '0' : 0;
  bool up = dot + 2 < end && dot[2] >= '5';
  if (up && ++tenth == 10) {
    tenth = 0;
    char* i = dot - 1;
    for (; i >= begin; --i) {
      if (*i == '9') {
        *i = '0';
      } else {
        ++*i;
        break;
      }
    }
    if (i < begin) *--begin = '1';
  }
  while (dot - begin < 2) *--begin = '0';
  dot[0] = '.';
  dot[1] = static_cast<char>('0' + tenth);
  end = dot + 2;
  bool zero = std::all_of(begin, end, [](char c) { return c == '0' || c == '.'; });
  if (seconds < 0 && !zero) *--begin = '-';
  return std::string(begin, end);
}

}  // namespace gameplay
