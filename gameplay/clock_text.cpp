#include "gameplay/clock_text.h"

#include <charconv>
#include <cmath>

namespace gameplay {

std::string formatClock(float seconds) {
  if (std::isnan(seconds)) return "NaN";
  if (std::isinf(seconds)) return seconds > 0 ? "Infinity" : "-Infinity";

  // Round the shortest decimal text of the float, so 9.95f (stored as
  // 9.9499998...) reads 10.0 as the player would expect from "9.95".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(seconds), std::chars_format::fixed);
  std::string digits(buf, res.ptr);
  std::string whole = digits, frac;
  if (auto dot = digits.find('.'); dot != std::string::npos) {
    whole = digits.substr(0, dot);
    frac = digits.substr(dot + 1);
  }
  int tenth = frac.empty() ? 0 : frac[0] - '0';
  bool up = frac.size() > 1 && frac[1] >= '5';
  if (up && ++tenth == 10) {
    tenth = 0;
    int i = static_cast<int>(whole.size()) - 1;
    for (; i >= 0; --i) {
      if (whole[i] == '9') {
        whole[i] = '0';
      } else {
        ++whole[i];
        break;
      }
    }
    if (i < 0) whole.insert(whole.begin(), '1');
  }
  while (whole.size() < 2) whole.insert(whole.begin(), '0');
  std::string out = whole + "." + static_cast<char>('0' + tenth);
  bool zero = out.find_first_not_of("0.") == std::string::npos;
  return (seconds < 0 && !zero) ? "-" + out : out;
}

}  // namespace gameplay
