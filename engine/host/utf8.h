#pragma once
// Texts between the game (standard UTF-8) and a Java host (modified UTF-8, what
// JNI's string functions speak: U+0000 as the two bytes C0 80, and a character
// beyond U+FFFF as its UTF-16 surrogate pair, three bytes each). Both sides are
// read by the one codec, engine/core/utf8.h.
#include <string>
#include <string_view>

namespace eng::host {

// Standard UTF-8 to modified UTF-8; ill-formed bytes become U+FFFD.
std::string toModifiedUtf8(std::string_view standard);
// Modified UTF-8 to standard UTF-8: C0 80 is NUL again, a surrogate pair is its
// character. A lone surrogate or an ill-formed byte becomes U+FFFD; four-byte
// sequences, which modified UTF-8 never makes, are taken as they are.
std::string fromModifiedUtf8(std::string_view modified);

}  // namespace eng::host
