/*
 * Checks that values are inserted as given, that unpaired marks stay text, and that an unknown
 * name raises.
 */
#include "support/QELTemplate.h"

#include <gtest/gtest.h>

#include "support/QELstr.h"

TEST(QELTemplateTest, FillsEachPlaceholderOnceWithItsValueAsGiven) {
  EXPECT_EQ(FillTemplate(R"(<A x="«X»"  y="«Y»">«X»</A>)", {{"X", "1"}, {"Y", "«X» & <"}}),
            R"(<A x="1"  y="«X» & <">1</A>)");
  EXPECT_EQ(FillTemplate("no placeholders", {}), "no placeholders");
  // An empty value still counts as found, so «A» vanishes without raising.
  EXPECT_EQ(FillTemplate("«A»«B»", {{"A", ""}, {"B", "b"}}), "b");
  EXPECT_EQ(FillTemplate("open « only", {}), "open « only");
}

TEST(QELTemplateTest, PlaceholderWithoutAValueRaises) {
  EXPECT_THROW(FillTemplate("«Missing»", {{"Other", "x"}}), Exception);
}
