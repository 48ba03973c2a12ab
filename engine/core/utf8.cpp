/*
 * Turns UTF-8 bytes into code points and back. Bytes are judged in decodeUtf8At alone: decoding,
 * checking and repairing a whole text all step through it by the length it returns, which is at
 * least 1, so their loops end even on damaged input. appendUtf8 is the writing side.
 */
#include "engine/core/utf8.h"

namespace eng {

namespace {
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

Utf8Char decodeUtf8At(std::string_view s, size_t i, Utf8Forms forms) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const size_t left = s.size() - i;
  unsigned char c = b(0);
  if (c < 0x80) return {c, 1, true};
  // Has to come before the range tests, where C0 counts as a stray byte.
  if (forms.nulPair && c == 0xC0 && left >= 2 && b(1) == 0x80) return {0, 2, true};
  size_t need;
  char32_t cp;
  // The second byte's allowed range shuts out overlong forms, surrogates and
  // values past U+10FFFF at the first byte where they show.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of values below 0x80.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED && !forms.surrogates) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};
  }
  for (size_t k = 1; k <= need; ++k) {
    // Bytes before k have fitted, so the fault ends just before the one that failed: E2 82 41
    // gives a fault of length 2, and 41 is read next as a letter.
    if (k >= left) return {kReplacementCharacter, k, false};
    unsigned char x = b(k);
    bool fits = k == 1 ? (x >= lo && x <= hi) : continuation(x);
    if (!fits) return {kReplacementCharacter, k, false};
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (x & 0x3F);
  }
  return {cp, need + 1, true};
}

std::vector<char32_t> decodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    Utf8Char c = decodeUtf8At(s, i);
    out.push_back(c.cp);
    i += c.length;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp, Utf8Forms forms) {
  if ((!forms.surrogates && cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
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

std::string encodeUtf8(char32_t cp) {
  std::string out;
  appendUtf8(out, cp);
  return out;
}

std::string wellFormedUtf8(std::string_view s) {
  if (isWellFormedUtf8(s)) return std::string(s);
  std::string out;
  // U+FFFD takes three bytes, so replacing a single bad byte makes the text longer than its
  // source.
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    Utf8Char c = decodeUtf8At(s, i);
    if (c.ok)
      out.append(s.substr(i, c.length));
    else
      appendUtf8(out, kReplacementCharacter);
    i += c.length;
  }
  return out;
}

bool isWellFormedUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    Utf8Char c = decodeUtf8At(s, i);
    if (!c.ok) return false;
    i += c.length;
  }
  return true;
}

}  // namespace eng
