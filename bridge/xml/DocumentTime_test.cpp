#include "bridge/xml/DocumentTime.h"

#include <gtest/gtest.h>

#include "platform/Env.h"
#include "tests/kit/TestEnv.h"

namespace {

TEST(DocumentTimeTest, TheDocumentsForm) {
  struct Case {
    double When;
    const char* Text;
  };
  const Case cases[] = {
      {zplat::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), "2024-03-05T14:07:09"},
      {zplat::EncodeDateTime(2024, 1, 1, 0, 0, 0, 0), "2024-01-01T00:00:00"},
      // Milliseconds are dropped, never rounded into the next second or day.
      {zplat::EncodeDateTime(2023, 12, 31, 23, 59, 59, 999), "2023-12-31T23:59:59"},
      {zplat::EncodeDateTime(999, 7, 8, 9, 5, 1, 0), "0999-07-08T09:05:01"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentTimeText(c.When), c.Text);
}

TEST(DocumentTimeTest, ThePresentComesFromThePlatformClock) {
  zvtest::TestEnv clock;
  clock.MoveTo(2025, 11, 30, 21, 45, 3);
  EXPECT_EQ(DocumentTimeText(), "2025-11-30T21:45:03");
}

}  // namespace
