#include <gtest/gtest.h>
#include "qr_encoder.h"
using namespace squarel;
TEST(Core, Smoke) {
    Symbol s;
    ASSERT_TRUE(EncodeSymbol("HELLO WORLD", Model::Model2, LevelM, kAutomatic, -1, s));
    EXPECT_EQ(s.matrix.Side(), 21);
}
