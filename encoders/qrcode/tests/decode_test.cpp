#include <gtest/gtest.h>
#include "qr_encoder.h"
#include "symbol_image.h"
#include "oracle.h"
using namespace squarel;
TEST(Decode, Probe) {
    std::vector<Matrix> ms;
    const char* texts[] = {"HELLO WORLD", "12345", "hello there", "ABC123456789DEF"};
    for (const char* t : texts) { Symbol s; ASSERT_TRUE(EncodeSymbol(t, Model::Model2, LevelM, kAutomatic, -1, s)); ms.push_back(s.matrix); }
    std::string dir = tgtest::TempDir("squarel_probe");
    ASSERT_TRUE(sqtest::SaveSymbols(ms, 3, dir + "\\a.bmp"));
    for (auto& m : ms) { std::string p = dir + "\\one" + std::to_string(&m - &ms[0]) + ".bmp"; sqtest::SaveSymbols({m}, 3, p); }
    std::vector<Matrix> micro;
    const char* mt[] = {"12345", "A", "HELLO", "hello"};
    for (const char* t : mt) { Symbol s; ASSERT_TRUE(EncodeSymbol(t, Model::Micro, LevelL, kAutomatic, -1, s)); micro.push_back(s.matrix); }
    sqtest::SaveSymbols(micro, 3, dir + "\\micro.bmp");
    sqtest::SaveSymbols({micro[0]}, 3, dir + "\\micro0.bmp");
}
