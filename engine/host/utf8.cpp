#include "engine/host/utf8.h"

#include <cstdint>

namespace eng::host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t cp;
  size_t len;  // bytes used; at least 1
  bool ok;
};

bool cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// One character of UTF-8 at s[i]. `surrogates` lets the three-byte forms of
// U+D800..U+DFFF through (modified UTF-8 carries them); `nulPair` takes C0 80.
// On a fault `len` is the maximal ill-formed part, to be replaced as one.
Decoded decode(std::string_view s, size_t i, bool surrogates, bool nulPair) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const size_t left = s.size() - i;
  unsigned char c = b(0);
  if (c < 0x80) return {c, 1, true};
  if (nulPair && c == 0xC0 && left >= 2 && b(1) == 0x80) return {0, 2, true};
  size_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED && !surrogates) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  for (size_t k = 1; k <= need; ++k) {
    if (k >= left) return {kReplacement, k, false};
    unsigned char x = b(k);
    bool fits = k == 1 ? (x >= lo && x <= hi) : cont(x);
    if (!fits) return {kReplacement, k, false};
    cp = (cp << 6) | (x & 0x3F);
  }
  return {cp, need + 1, true};
}

void encode(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }
bool isHigh(char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool isLow(char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

}  // namespace

std::string toModifiedUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    Decoded d = decode(s, i, false, false);
    i += d.len;
    if (d.cp == 0) {
      out += "\xC0\x80";
    } else if (d.cp >= 0x10000) {
      char32_t v = d.cp - 0x10000;
      encode(out, 0xD800 + (v >> 10));
      encode(out, 0xDC00 + (v & 0x3FF));
    } else {
      encode(out, d.cp);
    }
  }
  return out;
}

std::string fromModifiedUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    Decoded d = decode(s, i, true, true);
    i += d.len;
    if (d.ok && isHigh(d.cp) && i < s.size()) {
      Decoded next = decode(s, i, true, true);
      if (next.ok && isLow(next.cp)) {
        i += next.len;
        encode(out, 0x10000 + ((d.cp - 0xD800) << 10) + (next.cp - 0xDC00));
        continue;
      }
    }
    encode(out, isSurrogate(d.cp) ? kReplacement : d.cp);
  }
  return out;
}

std::string wellFormedUtf8(std::string_view s) {
  if (isWellFormedUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    Decoded d = decode(s, i, false, false);
    if (d.ok)
      out.append(s.substr(i, d.len));
    else
      encode(out, kReplacement);
    i += d.len;
  }
  return out;
}

bool isWellFormedUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    Decoded d = decode(s, i, false, false);
    if (!d.ok) return false;
    i += d.len;
  }
  return true;
}

}  // namespace eng::host
