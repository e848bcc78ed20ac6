#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "maxicode_bitmap.h"
#include "octilo.h"
#include "oracle.h"

namespace {

class OctiloDll : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module_ = LoadLibraryA("Octilo.dll");
        ASSERT_NE(module_, nullptr);
        encode_ = reinterpret_cast<MaxiCodeEncodeProc>(reinterpret_cast<void*>(GetProcAddress(module_, "MaxiCode_Encode")));
        ASSERT_NE(encode_, nullptr);
    }
    static void TearDownTestSuite() { FreeLibrary(module_); }

    static HMODULE module_;
    static MaxiCodeEncodeProc encode_;
};
HMODULE OctiloDll::module_ = nullptr;
MaxiCodeEncodeProc OctiloDll::encode_ = nullptr;

TEST_F(OctiloDll, Probe) {
    int err = -1;
    HBITMAP b = encode_(&err, 300, 0, "1 1 4 123456 840 001 \"HELLO 123456789\"", -1);
    ASSERT_NE(b, nullptr);
    std::string dir = tgtest::TempDir("octilo_probe");
    tgtest::SaveBitmap(b, dir + "\\a.bmp");
    DeleteObject(b);
    const char* texts[] = {"1 1 2 123456789 840 001 \"Hello World\"", "1 1 3 EC1A1A 826 066 \"SHIP TO\"",
                           "2 3 4 1 1 1 \"PART TWO\"", "1 1 6 1 1 1 \"abc ABC ;!\xC0\xC1\xC2\xC3\xC4 \xE9\""};
    int i = 0;
    for (const char* t : texts) {
        b = encode_(&err, 300, 0, t, -1);
        ASSERT_NE(b, nullptr) << err;
        std::string p = dir + "\\t" + std::to_string(i++) + ".bmp";
        tgtest::SaveBitmap(b, p);
        DeleteObject(b);
        for (auto& d : tgtest::ZXingRead(p, "-ispure")) printf("[%s] [%s]\n", d.format.c_str(), d.text.c_str());
        printf("%s\n", tgtest::RunUnix("ZXingReader " + tgtest::ShellQuote(tgtest::UnixPath(p))).output.c_str());
    }
    auto r = tgtest::ZXingRead(dir + "\\a.bmp", "-ispure");
    for (auto& d : r) printf("[%s] [%s]\n", d.format.c_str(), d.text.c_str());
}

}  // namespace
