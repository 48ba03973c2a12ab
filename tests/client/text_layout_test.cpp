// Text layout without SDL: line breaks measured by a plain rule (10 px a code point).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/text.h"
#include "engine/core/utf8.h"

namespace {

// One layout and its expected result. The parameterized test compares lines and xs as whole
// vectors, so both need one entry for each line, in order from the top.
struct LayoutCase {
  const char* name;
  std::string text;
  // In pixels at 10 a code point; 0 breaks at line feeds alone.
  int wrap;
  client::HAlign align;
  std::vector<std::string> lines;  // what each line shows
  // Counted from the left of the widest line, not of the wrap width: right-aligned in 80, "three"
  // (50) under "one two" (70) starts at 20, not 30.
  std::vector<int> xs;             // each line's left edge
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class TextLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayout, BreaksMeasuresAndAligns) {
  const LayoutCase& c = GetParam();
  // Lines are ranges of code point indices, end excluded, so the text is decoded first: an
  // ideograph counts once, not as its three UTF-8 bytes.
  const std::vector<char32_t> cps = eng::decodeUtf8(c.text);
  auto width = [](size_t b, size_t e) { return static_cast<int>(e - b) * 10; };
  const client::TextLayout l = client::layoutText(cps, c.wrap, c.align, width);
  std::vector<std::string> shown;
  std::vector<int> xs;
  for (const auto& line : l.lines) {
    std::string s;
    for (size_t i = line.begin; i < line.end; ++i) s += eng::encodeUtf8(cps[i]);
    shown.push_back(s);
    xs.push_back(line.x);
    // The blank dropped at a break must not count: "one two" is 70 wide, not 80.
    EXPECT_EQ(line.width, width(line.begin, line.end));
  }
  EXPECT_EQ(shown, c.lines);
  EXPECT_EQ(xs, c.xs);
}

using client::HAlign;
// The name function's result becomes part of the test's name, so each case needs a unique one made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayout,
    testing::Values(
        LayoutCase{"OneLineNoWrap", "GAME OVER", 0, HAlign::Centre, {"GAME OVER"}, {0}},
        LayoutCase{"LineFeedsAlwaysBreak", "ab\ncdef", 0, HAlign::Centre, {"ab", "cdef"}, {10, 0}},
        LayoutCase{"WrapsAtBlanksAndDropsTrailingOnes", "one two three", 80, HAlign::Left, {"one two", "three"},
                   {0, 0}},
        LayoutCase{"RightAligned", "one two three", 80, HAlign::Right, {"one two", "three"}, {0, 20}},
        LayoutCase{"ALongWordKeepsALineOfItsOwn", "a enormousword b", 50, HAlign::Left, {"a", "enormousword", "b"},
                   {0, 0, 0}},
        LayoutCase{"IdeographsBreakAnywhere", "\u4f60\u597d\u4e16\u754c", 20, HAlign::Left,
                   {"\u4f60\u597d", "\u4e16\u754c"}, {0, 0}},
        LayoutCase{"EmptyTextIsOneEmptyLine", "", 100, HAlign::Centre, {""}, {0}}),
    [](const testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// However long the text, what is drawn stays within the texture's limit: lines
// below the last that fits are dropped, a line too wide keeps what fits.
TEST(TextBounds, ALayoutIsCutToTheLargestTexture) {
  auto width = [](size_t b, size_t e) { return static_cast<int>(e - b) * 10; };
  struct Case {
    const char* name;
    std::string text;
    int wrap;
    size_t lines;    // after the cut
    int widest;      // pixels
  };
  // "word word" takes 90 of 100 and a third word would need 140, so 5000 words make far more than
  // 40 lines. The 3000 x's would be 30000 wide; 100 of them fit in 1000.
  const Case cases[] = {
      {"many wrapped lines", [] { std::string t; for (int i = 0; i < 5000; ++i) t += "word "; return t; }(), 100, 40, 90},
      {"one line far too wide", std::string(3000, 'x'), 0, 1, 1000},
      {"tall and wide", [] { std::string t; for (int i = 0; i < 80; ++i) t += std::string(150, 'y') + "\n"; return t; }(), 0,
       40, 1000},
      {"within the limit", "short text\nsecond", 0, 2, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<char32_t> cps = eng::decodeUtf8(c.text);
    client::TextLayout l = client::layoutText(cps, c.wrap, client::HAlign::Centre, width);
    client::boundLayout(l, 25, 1000, client::HAlign::Centre, width);
    EXPECT_EQ(l.lines.size(), c.lines);
    EXPECT_EQ(l.width, c.widest);
    for (const auto& line : l.lines) {
      EXPECT_LE(line.width, 1000);
      EXPECT_EQ(line.width, width(line.begin, line.end));
      // Centring must follow the width left after the cut: "second" (60) under "short text" (100)
      // sits at 20.
      EXPECT_EQ(line.x, (l.width - line.width) / 2);
    }
  }
}

}  // namespace
