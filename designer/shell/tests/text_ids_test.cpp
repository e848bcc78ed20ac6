// The language text identifier table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tg_text_ids.h"

namespace {

TEST(TextIds, CountOrderAndTerminator) {
    const tg::LangTextId* t = tg::LanguageTextIdentifiers;
    int n = 0;
    while (t[n].number != -1) ++n;
    EXPECT_EQ(n, 1285);
    EXPECT_EQ(n, tg::kLanguageTextIdentifierCount);
    EXPECT_STREQ(t[n].name, "");

    // 9998 and 9999, then the ranges, each ascending (1000 twice).
    EXPECT_EQ(t[0].number, 9998);
    EXPECT_STREQ(t[0].name, "IDS_PROGRAM");
    EXPECT_EQ(t[1].number, 9999);
    const int ranges[4][2] = {{0, 5051}, {20000, 21005}, {5100, 8906}, {10000, 10700}};
    int i = 2;
    for (const auto& r : ranges) {
        EXPECT_EQ(t[i].number, r[0]);
        int prev = -1;
        while (i < n && t[i].number >= r[0] && t[i].number <= r[1] && t[i].number >= prev) {
            prev = t[i].number;
            ++i;
        }
        EXPECT_EQ(prev, r[1]);
    }
    EXPECT_EQ(i, n);

    std::set<std::string> names;
    for (int k = 0; k < n; ++k) names.insert(t[k].name);
    EXPECT_EQ(static_cast<int>(names.size()), n);
}

TEST(TextIds, NamedValues) {
    EXPECT_EQ(tg::IDS_NONE, 0);
    EXPECT_EQ(tg::IDS_CONFIGCORRUPTED, 8);
    EXPECT_EQ(tg::IDS_MM, 68);
    EXPECT_EQ(tg::IDS_INCH, 69);
    EXPECT_EQ(tg::CSTRINGS, 73);
    EXPECT_EQ(tg::IDS_TXTFIELDINFOBASE, 1000);
    EXPECT_EQ(tg::IDS_TXTFIELDINFO00, 1000);
    EXPECT_EQ(tg::IDS_OK, 20040);
    EXPECT_EQ(tg::IDS_CANCEL, 20041);
    EXPECT_EQ(tg::IDS_YEARLY, 21005);
    const tg::LangTextId* t = tg::LanguageTextIdentifiers;
    int base = -1;
    for (int k = 0; t[k].number != -1; ++k)
        if (std::strcmp(t[k].name, "IDS_TXTFIELDINFOBASE") == 0) base = k;
    ASSERT_GE(base, 0);
    EXPECT_STREQ(t[base + 1].name, "IDS_TXTFIELDINFO00");
}

}  // namespace
