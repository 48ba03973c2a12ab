// The game's one UTF-8 codec: strict about every ill-formed kind, one U+FFFD
// per maximal ill-formed part, and the good characters round it kept.
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::string_literals;
using eng::decodeUtf8;
using eng::encodeUtf8;
using eng::wellFormedUtf8;

const std::string kFFFD = "\xEF\xBF\xBD";
constexpr char32_t R = 0xFFFD;

struct Case {
  const char* name;
  std::string bytes;
  std::vector<char32_t> chars;
};

const Case kCases[] = {
    // Well formed, at the edges of each length.
    {"Ascii", "a\x7F", {'a', 0x7F}},
    {"Nul", "a\0b"s, {'a', 0, 'b'}},
    {"TwoByteEdges", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
    {"ThreeByteEdges", "\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
    {"LastBeforeSurrogates", "\xED\x9F\xBF", {0xD7FF}},
    {"FourByteEdges", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
    // Overlong forms: each byte its own fault (C0, C1 are never lead bytes;
    // E0 and F0 refuse a second byte that would make one).
    {"OverlongSlash", "\xC0\xAF" "a", {R, R, 'a'}},
    {"OverlongNul", "\xC0\x80", {R, R}},
    {"OverlongC1", "\xC1\xBF", {R, R}},
    {"OverlongThreeBytes", "\xE0\x80\xAF", {R, R, R}},
    {"OverlongFourBytes", "\xF0\x80\x80\xAF", {R, R, R, R}},
    {"OverlongLastTwoByte", "\xE0\x9F\xBF", {R, R, R}},
    // Surrogates encoded on their own are not characters.
    {"HighSurrogate", "\xED\xA0\x80", {R, R, R}},
    {"LowSurrogate", "\xED\xBF\xBF" "x", {R, R, R, 'x'}},
    {"SurrogatePair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
    // Cut short: the part that began well is one fault, and what follows is read again.
    {"TruncatedAtTheEnd", "a\xE2\x82", {'a', R}},
    {"TruncatedFourByte", "\xF0\x9F\x98", {R}},
    {"TruncatedBeforeAscii", "\xE2\x82" "A", {R, 'A'}},
    {"TruncatedBeforeALead", "\xC3\xE2\x82\xAC", {R, 0x20AC}},
    // Out of range: past U+10FFFF, and bytes that never lead.
    {"PastTheLastCharacter", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"F5Lead", "\xF5\x80\x80\x80", {R, R, R, R}},
    {"FF", "\xFF" "b", {R, 'b'}},
    {"StrayContinuation", "\x80\xBF" "c", {R, R, 'c'}},
};

class Utf8Decode : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8Decode, ReadsWhatIsThereAndReplacesEachBadPartOnce) {
  const Case& c = GetParam();
  EXPECT_EQ(decodeUtf8(c.bytes), c.chars);
  // The text made well formed is those characters, written out again.
  std::string again;
  for (char32_t cp : c.chars) again += encodeUtf8(cp);
  EXPECT_EQ(wellFormedUtf8(c.bytes), again);
  const bool clean = std::find(c.chars.begin(), c.chars.end(), R) == c.chars.end();
  EXPECT_EQ(eng::isWellFormedUtf8(c.bytes), clean);
  if (clean) {
    EXPECT_EQ(again, c.bytes) << "well-formed text round-trips byte for byte";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Encode, WritesNoCharacterThatIsNotOne) {
  EXPECT_EQ(encodeUtf8(0xE9), "\xC3\xA9");
  EXPECT_EQ(encodeUtf8(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(encodeUtf8(0xD800), kFFFD) << "a surrogate alone";
  EXPECT_EQ(encodeUtf8(0x110000), kFFFD) << "past the last character";
}

TEST(WellFormedUtf8, ReplacesEachMaximalBadPartOnce) {
  EXPECT_EQ(wellFormedUtf8("plain é 暂 \xF0\x9F\x98\x80"), "plain é 暂 \xF0\x9F\x98\x80");
  EXPECT_EQ(wellFormedUtf8("\xE6\x9A" "a"), kFFFD + "a") << "a cut sequence is one part";
  EXPECT_EQ(wellFormedUtf8("\xF0\x9F\x98"), kFFFD);
  EXPECT_EQ(wellFormedUtf8("\xC1\xBF"), kFFFD + kFFFD) << "overlong forms are bytes of their own";
  EXPECT_EQ(wellFormedUtf8("\xF5\x80"), kFFFD + kFFFD);
  EXPECT_EQ(wellFormedUtf8("a\0b"s), "a\0b"s);
}

}  // namespace
