/*
 * Checks the text of the game clock against fixed pairs of seconds and expected strings.
 */
#include <gtest/gtest.h>

#include "gameplay/clock_text.h"

namespace {

// Halves round up (1.25 gives 01.3), a carry may add a digit (99.96 gives 100.0), and -0.01 loses
// its sign.
TEST(ClockTextTest, TwoIntegerDigitsOneRoundedDecimal) {
  struct Case {
    float seconds;
    const char* want;
  } cases[] = {
      {9.5f, "09.5"},    {125.f, "125.0"},  {0.f, "00.0"},      {0.04f, "00.0"},   {0.05f, "00.1"},
      {9.95f, "10.0"},   {9.94f, "09.9"},   {99.96f, "100.0"},  {59.99f, "60.0"},  {119.983f, "120.0"},
      {1.25f, "01.3"},   {1.35f, "01.4"},   {3600.f, "3600.0"}, {-2.5f, "-02.5"},  {-0.01f, "00.0"},
      {0.016666668f, "00.0"}, {12.345f, "12.3"},
  };
  for (auto& c : cases) EXPECT_EQ(gameplay::formatClock(c.seconds), c.want) << c.seconds;
}

}  // namespace
