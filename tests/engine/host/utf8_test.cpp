// Texts both ways between the game's UTF-8 and the modified UTF-8 of JNI.
#include "engine/host/utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using eng::host::fromModifiedUtf8;
using eng::host::toModifiedUtf8;

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(ModifiedUtf8, RoundTripsEveryKindOfCharacter) {
  struct Case {
    std::string standard, modified;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"a\0b"s, "a\xC0\x80" "b"},                        // NUL is two bytes, so C strings keep it
      {"\xC3\xA9", "\xC3\xA9"},                           // é
      {"暂无广告资源", "暂无广告资源"},                     // three-byte characters pass as they are
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},   // U+1F600 as its surrogate pair
      {"\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},   // U+10FFFF, the last character
      {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},                   // U+FFFF stays three bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    EXPECT_EQ(toModifiedUtf8(c.standard), c.modified);
    EXPECT_EQ(fromModifiedUtf8(c.modified), c.standard);
  }
}

TEST(ModifiedUtf8, BadInputBecomesReplacementCharacters) {
  // Game to host: ill-formed UTF-8 and encoded surrogates are not characters.
  EXPECT_EQ(toModifiedUtf8("a\xFF" "b"), "a" + kFFFD + "b");
  EXPECT_EQ(toModifiedUtf8("\xED\xA0\xBD"), kFFFD + kFFFD + kFFFD);
  EXPECT_EQ(toModifiedUtf8("\xC0\x80"), kFFFD + kFFFD) << "an overlong NUL is not standard UTF-8";
  // Host to game: lone surrogates, cut sequences, stray bytes.
  EXPECT_EQ(fromModifiedUtf8("\xED\xA0\xBDx"), kFFFD + "x");
  EXPECT_EQ(fromModifiedUtf8("x\xED\xB8\x80"), "x" + kFFFD);
  EXPECT_EQ(fromModifiedUtf8("\xE6\x9A"), kFFFD);
  EXPECT_EQ(fromModifiedUtf8("\x80"), kFFFD);
  // Four-byte sequences never come from JNI, but read as what they say.
  EXPECT_EQ(fromModifiedUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

}  // namespace
