#include <gtest/gtest.h>

#include "tg_common.h"

TEST(HandleKeys, IssuesStableNonZeroKeysAndForgetsThem) {
    HGLOBAL a = GlobalAlloc(GHND, 16), b = GlobalAlloc(GHND, 16);
    std::uint32_t ka = tg::KeyFromGlobal(a), kb = tg::KeyFromGlobal(b);
    EXPECT_NE(ka, 0u);
    EXPECT_NE(ka, kb);
    EXPECT_EQ(tg::KeyFromGlobal(a), ka);  // same block, same key
    EXPECT_EQ(tg::GlobalFromKey(kb), b);
    EXPECT_EQ(tg::KeyFromGlobal(nullptr), 0u);
    EXPECT_EQ(tg::GlobalFromKey(0), nullptr);
    EXPECT_TRUE(tg::FreeKeyedGlobal(ka));
    EXPECT_FALSE(tg::FreeKeyedGlobal(ka));  // freed once only
    EXPECT_EQ(tg::GlobalFromKey(ka), nullptr);
    tg::ForgetKey(kb);
    EXPECT_EQ(tg::GlobalFromKey(kb), nullptr);
    GlobalFree(b);
    EXPECT_EQ(tg::LiveKeyCount(), 0u);
}
