#include <gtest/gtest.h>
#include "squarel.h"
TEST(Dll, Loads) {
    HMODULE h = LoadLibraryA("Squarel.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "QrCode_Encode"), nullptr);
    EXPECT_NE(GetProcAddress(h, "QrCode_SplitDataIntoBlocks"), nullptr);
    FreeLibrary(h);
}
