// The properties page's speed (and density) choice from the driver's range
// and default, the numbered lists and the range message, as values.
#include <gtest/gtest.h>

#include "tg_setup_sheet.h"

namespace {

TEST(StepChoice, RangeAndDefaultGiveTheLimitsTheEnablingAndTheValue) {
    const struct {
        int range;
        int stored;
        bool force;
        int driverDefault;
        int minimum, maximum;
        bool enabled;
        int value;
    } cases[] = {
        {0x0401, 9, true, 0, 0, 4, true, 0},    // lowest 1 with default 0: 0..4
        {0x0401, 9, true, 3, 1, 4, true, 3},    // with default 3: 1..4
        {0x0401, 2, false, 3, 0, 4, true, 2},   // a stored value in range stays
        {0x0401, 7, false, 3, 1, 4, true, 3},   // out of range: the default
        {0x0303, 0, true, 3, 3, 3, false, 3},   // equal limits: disabled
        {0x0A02, 5, false, 4, 2, 10, true, 5},
        {0, 5, true, 4, 0, 0, false, 0},        // no range: nothing
    };
    for (const auto& c : cases) {
        int asked = 0;
        const tgprint::DriverStepChoice r =
            tgprint::ChooseDriverStep(c.range, static_cast<std::uint8_t>(c.stored), c.force, [&] {
                ++asked;
                return c.driverDefault;
            });
        EXPECT_EQ(r.minimum, c.minimum) << std::hex << c.range << " " << c.stored;
        EXPECT_EQ(r.maximum, c.maximum) << std::hex << c.range;
        EXPECT_EQ(r.enabled, c.enabled) << std::hex << c.range;
        EXPECT_EQ(r.value, c.value) << std::hex << c.range << " " << c.stored;
        EXPECT_LE(asked, 1);
    }
}

TEST(StepChoice, ListsWithoutTheDriversEntriesAreNumbered) {
    EXPECT_EQ(tgprint::NumberedListEntries(2), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(tgprint::NumberedListEntries(0), (std::vector<std::string>{"0"}));
}

TEST(StepChoice, RangeMessageJoinsTheTextsAndTheLimits) {
    EXPECT_EQ(tgprint::RangeMessage("Bad speed. ", "Range ", 1, 4), "Bad speed. Range (1-4)!");
}

}  // namespace
