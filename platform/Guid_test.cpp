// New GUIDs from the platform and their text form.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Env.h"

namespace {

TEST(Guid, TextShowsTheNumbersThenTheBytesInUpperCase) {
  zplat::Guid g{0x0A1B2C3D, 0x00EF, 0xF001, {0x89, 0xAB, 0x00, 0x01, 0xCD, 0xEF, 0x10, 0xFE}};
  EXPECT_EQ(zplat::GuidToString(g), "{0A1B2C3D-00EF-F001-89AB-0001CDEF10FE}");
}

TEST(Guid, NewOnesAreRandomVersionFourOfTheStandardVariantAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    zplat::Guid g{};
    ASSERT_TRUE(zplat::GetEnv()->NewGuid(g));
    std::string text = zplat::GuidToString(g);
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(text[15], '4') << text;  // the version digit
    EXPECT_NE(std::string("89AB").find(text[20]), std::string::npos) << text;  // the variant digit
    for (size_t k = 1; k < 37; ++k) {
      if (k == 9 || k == 14 || k == 19 || k == 24)
        EXPECT_EQ(text[k], '-') << text;
      else
        EXPECT_NE(std::string("0123456789ABCDEF").find(text[k]), std::string::npos) << text;
    }
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
