#include <gtest/gtest.h>

#include "maxicode_symbol.h"

TEST(OctiloCore, Placeholder) {
    octilo::MaxiCodeInput in = octilo::ParseMaxiCodeText("1 1 4 123456 840 001 \"HELLO 123456789\"", 38);
    octilo::Codewords cw;
    printf("rem %d\n", octilo::BuildDataCodewords(in, cw));
    octilo::AddErrorCorrection(cw);
    for (int v : cw) printf("%d,", v);
    printf("\n");
}
TEST(OctiloCore, Grid) {
    octilo::MaxiCodeInput in = octilo::ParseMaxiCodeText("1 1 4 123456 840 001 \"HELLO 123456789\"", 38);
    octilo::ModuleGrid g;
    octilo::EncodeMessage(in, g);
    for (int r = 0; r < 33; ++r) { for (int c = 0; c < 30; ++c) printf("%c", g[r*30+c]==2?'X':g[r*30+c]==3?'r':'.'); printf("\n"); }
}
