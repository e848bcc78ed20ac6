// Octilo's bitmaps against the table of fingerprints recorded from an
// earlier build: every resolution and rotation, the four modes.
#include <gtest/gtest.h>

#include <string>

#include "octilo.h"
#include "pixels.h"

namespace {

TEST(OctiloPictures, EveryBitmapIsTheRecordedOne) {
    HMODULE module = LoadLibraryA("Octilo.dll");
    ASSERT_NE(module, nullptr);
    auto encode =
        reinterpret_cast<MaxiCodeEncodeProc>(reinterpret_cast<void*>(GetProcAddress(module, "MaxiCode_Encode")));
    ASSERT_NE(encode, nullptr);
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"mode2", "1 1 2 152382802 840 001 \"[)>\x1e" "01\x1d" "96 PARCEL 7\""},
        {"mode3", "2 3 3 EC1A1A 826 066 \"SHIP TO LONDON abc\""},
        {"mode4", "1 1 4 0 0 0 \"TAGMARO MAXICODE 0123456789 mixed Case text; \xc0\xe9 end of the eighty chars\""},
        {"mode6", "1 1 6 1 1 1 \"READER PROGRAM 42\""},
    };
    tgtest::PictureTable table("encoders/maxicode/tests/pictures.txt");
    ASSERT_TRUE(table.Loaded());
    for (const auto& t : texts)
        for (int dpi : {200, 300, 400, 600, 1200})
            for (int rotation : {0, 90, 180, 270}) {
                const std::string name =
                    std::string(t.name) + "_" + std::to_string(dpi) + "_r" + std::to_string(rotation);
                int error = -1;
                HBITMAP bmp = encode(&error, dpi, rotation, t.text, -1);
                EXPECT_EQ(error, 0) << name;
                const tgtest::Pixels p = tgtest::ReadPixels(bmp);
                if (bmp) DeleteObject(bmp);
                EXPECT_EQ(table.Check(name, p), "") << name;
            }
    FreeLibrary(module);
}

}  // namespace
