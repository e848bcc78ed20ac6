// Date macros printed by the printer's real-time clock.
#include <gtest/gtest.h>

#include <cstring>

#include "memory_port.h"

namespace {

// The host expands what the clock cannot print.
int WINAPI ExpandingHost(int code, tg::PtrWord arg) {
    if (code == DS_EXPAND_DATE_CODES) std::strcpy(reinterpret_cast<char*>(arg), "EXPANDED");
    return 0;
}

std::string LabelWith(kormin_test::Job& job, const std::vector<std::string>& texts) {
    job.Service(ExpandingHost);
    job.Run([&] {
        for (const std::string& t : texts) {
            RECT r{0, 0, 100, 20};
            job.drv.Text(&r, t.c_str(), 0, 0, 301, 351, 100, 0, 400, nullptr);
        }
    });
    return job.sink->bytes;
}

}  // namespace

TEST(KorminClock, ParsesMacrosIntoClockCodes) {
    kormin::ClockFields f;
    EXPECT_EQ(kormin::ParseClockFields("Date <<dDD.MM.YY>> end", &f), 7);
    EXPECT_EQ(f.codeCount, 3);
    EXPECT_FALSE(f.hasOffset);
    EXPECT_EQ(kormin::ClockRebuild(f, '%'), "Date %d.%m.%y end");
    EXPECT_EQ(kormin::ParseClockFields("no macro", &f), 0);
    EXPECT_EQ(kormin::ParseClockFields("<<dhh:mm:ss \"DD\" WW+1>>", &f), 7);
    EXPECT_TRUE(f.hasOffset);
    kormin::ClockOffset off;
    ASSERT_TRUE(kormin::ClockPrintable(f, &off));
    EXPECT_EQ(off.days, 7);
    EXPECT_EQ(kormin::ClockRebuild(f, '%'), "%H:%M:%S DD %W");
    EXPECT_EQ(kormin::ParseClockFields("<<dNN>>", &f), 1);
    EXPECT_FALSE(kormin::ClockPrintable(f, &off));
    std::string many = "<<d";
    for (int i = 0; i < 60; ++i) many += "DD";
    EXPECT_EQ(kormin::ParseClockFields(many + ">>", &f), kormin::kMaxClockEntries);
}

TEST(KorminClock, PrimarySecondaryAndHostExpansion) {
    kormin_test::Job primary("140XI CL");
    std::string s = LabelWith(primary, {"<<dDD.MM.YY>>"});
    EXPECT_NE(s.find("^XA^SLT,1^XZ"), std::string::npos) << s;
    EXPECT_EQ(s.find("^SO"), std::string::npos) << s;
    EXPECT_NE(s.find("^FC%,},{^FO1,1^AAN,9,5^FD%d.%m.%y^FS"), std::string::npos) << s;

    kormin_test::Job secondary("140XI CL");
    s = LabelWith(secondary, {"<<dDD+1.MM.YY>>", "<<dDD+1>>"});
    EXPECT_NE(s.find("^XA^SO2,0,1,0,0,0,0^XZ"), std::string::npos) << s;
    EXPECT_EQ(s.find("^SO2"), s.rfind("^SO2")) << "once per label";
    EXPECT_NE(s.find("^FD}d.}m.}y^FS"), std::string::npos) << s;

    kormin_test::Job third("140XI CL");
    s = LabelWith(third, {"<<dDD+1>>", "<<dDD+2>>", "<<dDD+3>>"});
    EXPECT_NE(s.find("^SO2,0,1,0,0,0,0"), std::string::npos) << s;
    EXPECT_NE(s.find("^SO3,0,2,0,0,0,0"), std::string::npos) << s;
    EXPECT_NE(s.find("^FDEXPANDED^FS"), std::string::npos) << s;

    kormin_test::Job unprintable("140XI CL");
    s = LabelWith(unprintable, {"<<dNN>>"});
    EXPECT_NE(s.find("^FDEXPANDED^FS"), std::string::npos) << s;

    kormin_test::Job noClock("140XI");
    s = LabelWith(noClock, {"<<dDD.MM.YY>>"});
    EXPECT_NE(s.find("^FDEXPANDED^FS"), std::string::npos) << s;
    EXPECT_EQ(s.find("^FC"), std::string::npos) << s;
}

TEST(KorminClock, ClockFieldTestAnswers) {
    struct Row {
        const char* options;
        const char* text;
        std::intptr_t answer;
    };
    const Row rows[] = {
        {"140XI CL", "<<dDD.MM.YY>>", 2}, {"140XI CL", "plain", 2},   {"140XI CL", "<<dNN>>", -1},
        {"140XI", "<<dDD.MM.YY>>", 0},    {"140XI", "plain", 0},      {"140XI", "<<dAA>>", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.options) + " " + r.text);
        kormin_test::Job job(r.options);
        EXPECT_EQ(job.drv.Query(reinterpret_cast<tg::PtrWord>(r.text), DQ_CLOCK_FIELD_TEST), r.answer);
    }
}
