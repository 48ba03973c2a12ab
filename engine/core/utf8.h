#pragma once
// The one UTF-8 codec of the game. Strict: overlong forms, encoded surrogates
// (U+D800..U+DFFF), values past U+10FFFF, cut sequences and stray bytes are
// ill-formed, and each maximal ill-formed part becomes one U+FFFD (as Unicode
// recommends), so a bad byte never swallows the good character after it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character read at a byte offset.
struct Utf8Char {
  char32_t cp = kReplacementCharacter;  // U+FFFD when !ok
  size_t length = 1;                    // bytes used (on a fault, the ill-formed part); at least 1
  bool ok = false;
};

// Which extra forms a reader lets through: modified UTF-8 (what JNI speaks)
// carries surrogates as three bytes each and NUL as C0 80.
struct Utf8Forms {
  bool surrogates = false;
  bool nulPair = false;
};

// The character at s[at] (at < s.size()).
Utf8Char decodeUtf8At(std::string_view s, size_t at, Utf8Forms forms = {});

// Every character of the text, ill-formed parts as U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view s);
// One code point as UTF-8: surrogates (unless `forms` lets them through, as
// modified UTF-8's halves of a pair) and values past U+10FFFF as U+FFFD.
std::string encodeUtf8(char32_t cp);
void appendUtf8(std::string& out, char32_t cp, Utf8Forms forms = {});

// The text with every maximal ill-formed part replaced by U+FFFD; well-formed
// text comes back unchanged.
std::string wellFormedUtf8(std::string_view text);
bool isWellFormedUtf8(std::string_view text);

}  // namespace eng
