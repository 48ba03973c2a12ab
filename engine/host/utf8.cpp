/*
 * Both directions decode one character at a time and append it in the other form, so only NUL and
 * characters beyond U+FFFF need steps of their own.
 */
#include "engine/host/utf8.h"

#include "engine/core/utf8.h"

namespace eng::host {

namespace {

constexpr Utf8Forms kModified{true, true};

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }
bool isHigh(char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool isLow(char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

}  // namespace

std::string toModifiedUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    Utf8Char d = decodeUtf8At(s, i);
    i += d.length;
    if (d.cp == 0) {
      out += "\xC0\x80";
    } else if (d.cp >= 0x10000) {
      // U+1F600 gives v = 0xF600, so the pair is D800 + 3D = D83D and DC00 + 200 = DE00.
      char32_t v = d.cp - 0x10000;
      appendUtf8(out, 0xD800 + (v >> 10), kModified);
      appendUtf8(out, 0xDC00 + (v & 0x3FF), kModified);
    } else {
      appendUtf8(out, d.cp);
    }
  }
  return out;
}

std::string fromModifiedUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    Utf8Char d = decodeUtf8At(s, i, kModified);
    i += d.length;
    // When no low half follows, next is not skipped: the loop decodes it again, so a second high
    // half can still start a pair.
    if (d.ok && isHigh(d.cp) && i < s.size()) {
      Utf8Char next = decodeUtf8At(s, i, kModified);
      if (next.ok && isLow(next.cp)) {
        i += next.length;
        appendUtf8(out, 0x10000 + ((d.cp - 0xD800) << 10) + (next.cp - 0xDC00));
        continue;
      }
    }
    appendUtf8(out, isSurrogate(d.cp) ? kReplacementCharacter : d.cp);
  }
  return out;
}

}  // namespace eng::host
