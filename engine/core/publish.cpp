/*
 * Formats numbers, strings, vectors and templates as the text that inspect shows. Vectors become
 * bracketed lists without spaces, built from formatNumber.
 */
#include "engine/core/publish.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/template.h"

namespace eng {

namespace {
template <class F>
std::string shortest(F v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back as F itself. That is
  // why float has its own formatNumber: 0.1f prints 0.1, while widened to double it would print
  // 0.10000000149011612.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}
}  // namespace

std::string formatNumber(double v) { return shortest(v); }
std::string formatNumber(float v) { return shortest(v); }

std::string jsonQuote(std::string_view s) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and fall under the 0x20 test;
  // they pass through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char b[8];
          std::snprintf(b, sizeof b, "\\u%04x", c);
          out += b;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string inspectValue(const Vec3& v) {
  return "[" + formatNumber(v.x) + "," + formatNumber(v.y) + "," + formatNumber(v.z) + "]";
}
std::string inspectValue(const Vec2& v) { return "[" + formatNumber(v.x) + "," + formatNumber(v.y) + "]"; }
std::string inspectValue(const Vec4& v) {
  return "[" + formatNumber(v.x) + "," + formatNumber(v.y) + "," + formatNumber(v.z) + "," + formatNumber(v.w) + "]";
}
std::string inspectValue(const Template& t) { return t.valid() ? jsonQuote(t.name()) : "none"; }

}  // namespace eng
