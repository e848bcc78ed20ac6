// Quoting, date groups, composite expressions and the printable filter.
#include <gtest/gtest.h>

#include "epl_data.h"
#include "epl_filter.h"

using namespace vostel;

TEST(VostelData, QuoteText) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Date: \\TD", "\"Date: \"TD"},
        {"\\TD", "TD"},
        {"\\TD \\TT", "TD\" \"TT"},
        {"\"hi\"", "\"\\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"\\TX", "\"\\\\TX\""},
        {"", "\"\""},
        {"HELLO", "\"HELLO\""},
    };
    for (const Case& c : cases) EXPECT_EQ(EplQuoteText(c.in, true), c.out) << c.in;
    // A text the date groups did not rewrite is typed text throughout.
    EXPECT_EQ(EplQuoteText("\\TD \\TT", false), "\"\\\\TD \\\\TT\"");
    EXPECT_EQ(EplQuoteText("a\\\\TD", true), "\"a\\\\TD\"") << "a typed backslash before TD";
}

TEST(VostelData, DateGroups) {
    struct Case {
        const char* in;
        const char* out;   // the text afterwards
        const char* date;  // the job's formats afterwards
        const char* time;
        bool converted, failed;
    };
    const Case cases[] = {
        {"<<dDD.MM.YY>>", "\\TD", "dd.mn.y2", "", true, false},
        {"Best before <<dDD/MM>>!", "Best before \\TD!", "dd/mn", "", true, false},
        {"<<dhh:mm:ss>>", "\\TT", "", "h:m:s", true, false},
        {"<<dDD.MM hh:mm>>", "\\TD \\TT", "dd.mn", "h:m", true, false},
        {"<<dYYxMM>>", "\\TD", "y2xmn", "", true, false},  // one character separates
        {"<<dYY ab MM>>", "", "", "", false, true},        // a second date run
        {"<<x>>tail", "tail", "", "", false, false},
        {"<<xx", "", "", "", false, false},
        {"<<dDD+3.MM>>", "<<dDD+3.MM>>", "", "", false, true},  // the clock cannot shift days
        {"plain", "plain", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        DateFormats job;
        std::string text = c.in;
        const DateConversion r = EplConvertDateCodes(text, job);
        EXPECT_EQ(r.converted, c.converted);
        EXPECT_EQ(r.failed, c.failed);
        if (c.failed) {
            EXPECT_EQ(text, c.in) << "unchanged on failure";
        } else {
            EXPECT_EQ(text, c.out);
            EXPECT_EQ(job.date, c.date);
            EXPECT_EQ(job.time, c.time);
        }
    }
}

TEST(VostelData, DateFormatsMustAgreeWithinAJob) {
    DateFormats job;
    std::string a = "<<dDD.MM.YY>>", b = "<<dYY-MM-DD>>", c = "x <<dDD.MM.YY>>";
    EXPECT_TRUE(EplConvertDateCodes(a, job).PrinterDated());
    EXPECT_TRUE(EplConvertDateCodes(b, job).failed);
    EXPECT_EQ(b, "<<dYY-MM-DD>>");
    EXPECT_TRUE(EplConvertDateCodes(c, job).PrinterDated());
    EXPECT_EQ(c, "x \\TD");
    EXPECT_EQ(job.date, "dd.mn.y2");
}

TEST(VostelData, CompositeExpressions) {
    std::vector<VariableEntry> table(2);
    table[0].name = "LOT";
    table[0].value = "1234";
    table[1].name = "Box";
    table[1].value = "56";
    std::string out;
    ASSERT_TRUE(EplCompositeData("lot+BOX", "Lot ****/*** end", "Lot 1234/56  end", table, &out));
    EXPECT_EQ(out, "\"Lot \"V00\"/\"V01\" end\"");
    EXPECT_FALSE(EplCompositeData("LOT+BOX", "Lot ***/***", "x", table, &out)) << "run shorter than the value";
    EXPECT_FALSE(EplCompositeData("LOT+NONE", "****/***", "x", table, &out)) << "unknown name";
    EXPECT_FALSE(EplCompositeData("", "****", "x", table, &out));
    ASSERT_TRUE(EplCompositeData("BOX", "**", "56", table, &out));
    EXPECT_EQ(out, "V01");
}

TEST(VostelData, PrintableCharactersByFontAndCodePage) {
    EXPECT_EQ(EplFilterPrintable(104, 0, "Ab 12#"), "A  12#") << "font 5 has no lower case";
    EXPECT_EQ(EplFilterPrintable(100, 0, "Ab 12#"), "Ab 12#");
    EXPECT_EQ(EplFilterPrintable(100, 0, "a{b}~"), "a b  ");
    EXPECT_EQ(EplFilterPrintable(100, 1, ""), "");
    // OEM 132 (a umlaut) prints with the small fonts on code page 1, not on 2 in font 5.
    EXPECT_TRUE(EplPrintable(100, 1, 132));
    EXPECT_FALSE(EplPrintable(104, 2, 132));
    EXPECT_TRUE(EplPrintable(104, 4, 132));
    EXPECT_TRUE(EplPrintable(104, 9, 170));
    EXPECT_FALSE(EplPrintable(104, 5, 170));
    EXPECT_TRUE(EplPrintable(100, 3, 169));
    EXPECT_FALSE(EplPrintable(100, 9, 169));
}
