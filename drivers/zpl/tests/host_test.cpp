// Kormin driven by Tagdesk's own service callback, whose Code 128 encoding
// goes through Strikod: the result is in the request buffer and the
// callback answers 0.
#include <gtest/gtest.h>

#include <algorithm>

#include "memory_port.h"
#include "oracle.h"
#include "strikod.h"
#include "tg_print_driver.h"
#include "tg_print_no_host.h"

namespace {

class StrikodHost : public tgprint::NoProgramHost {
public:
    std::string EncodeCode128(const std::string& text, bool fnc1) override {
        std::vector<char> out(2 * text.size() + 8, 0);
        if (!TgBar_EncodeShortestCode128FromAscii(out.data(), text.c_str(), fnc1 ? 1 : 0)) return {};
        const auto end = std::find(out.begin(), out.end(), '\xFF');
        return end == out.end() ? std::string() : std::string(out.begin(), end + 1);
    }
};

struct HostJob : kormin_test::Job {
    StrikodHost host;
    HostJob() : Job("140XI") {
        tgprint::SetPrintHost(&host);
        Service(tgprint::DriverServiceCallback);
    }
    ~HostJob() { tgprint::SetPrintHost(nullptr); }
};

}  // namespace

TEST(KorminWithTagdesk, Code128AndGs1128AreWrittenAndDecode) {
    HostJob job;
    int code128 = 0, gs1 = 0;
    ASSERT_EQ(job.Run([&] {
        RECT a{40, 40, 600, 190}, b{40, 260, 600, 410};
        code128 = job.drv.BarCode(&a, BC_CODE128, 0, 3, 150, 0, 0, "Label 7", 0);
        gs1 = job.drv.BarCode(&b, BC_EAN128, 0, 3, 150, 0, 0, "0112345678901231", 0);
    }), 1);
    EXPECT_EQ(code128, 1);
    EXPECT_EQ(gs1, 1);
    const std::string zpl = job.sink->bytes;
    EXPECT_NE(zpl.find("^BCN,120,N,N,N^FD>:Label 7^FS"), std::string::npos) << zpl;
    EXPECT_NE(zpl.find("^FD>;>80112345678901231^FS"), std::string::npos) << zpl;

    const std::string png = tgtest::TempDir("kormin_host") + "\\label.png";
    ASSERT_TRUE(tgtest::RenderZpl(zpl, 100, 60, 8, png)) << zpl;
    std::vector<std::string> texts;
    for (const auto& d : tgtest::ZXingRead(png, "-noscale")) texts.push_back(d.format + ":" + d.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Code128:Label 7"), texts.end()) << ::testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Code128:0112345678901231"), texts.end())
        << ::testing::PrintToString(texts);
}

// A typed '>' is the printer's invocation character inside ^BC data: it
// goes as its code ">0", so "AB>5CD" stays in its subset and decodes as typed.
TEST(KorminWithTagdesk, AGreaterThanSignInCode128DataIsWrittenAsItsOwnCharacter) {
    HostJob job;
    int answer = 0;
    ASSERT_EQ(job.Run([&] {
        RECT a{40, 40, 600, 190};
        answer = job.drv.BarCode(&a, BC_CODE128, 0, 3, 150, 0, 0, "AB>5CD", 0);
    }), 1);
    EXPECT_EQ(answer, 1);
    const std::string zpl = job.sink->bytes;
    EXPECT_NE(zpl.find("^FD>:AB>05CD^FS"), std::string::npos) << zpl;
    const std::string png = tgtest::TempDir("kormin_host_gt") + "\\label.png";
    ASSERT_TRUE(tgtest::RenderZpl(zpl, 100, 30, 8, png)) << zpl;
    const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
    ASSERT_EQ(found.size(), 1u) << zpl;
    EXPECT_EQ(found[0].format, "Code128");
    EXPECT_EQ(found[0].text, "AB>5CD");
}

TEST(KorminWithTagdesk, DatesExpandInPlaceWhateverTheAnswer) {
    // The callback answers 0 when the text holds no macro it knows; the
    // text in the buffer is what prints.
    HostJob job;
    ASSERT_EQ(job.Run([&] {
        RECT r{0, 0, 100, 30};
        job.drv.Text(&r, "A<<B", 0, 0, 301, 351, 100, 0, 400, nullptr);
    }), 1);
    EXPECT_NE(job.sink->bytes.find("^FDA<<B^FS"), std::string::npos) << job.sink->bytes;
}

namespace {

// Tagdesk's callback with a host that counts what it is asked and whose
// clock moves on between two expansions: the first answer is plain, every
// later one holds the format prefix.
class CountingHost : public StrikodHost {
public:
    int encodes = 0, expansions = 0;
    std::string EncodeCode128(const std::string& text, bool fnc1) override {
        ++encodes;
        return StrikodHost::EncodeCode128(text, fnc1);
    }
    bool ExpandDateCodes(std::string& text) override {
        text = ++expansions == 1 ? "12:00" : "12:00^01";
        return true;
    }
};

}  // namespace

// A label's fields are made once a label: the host encodes each Code 128 and
// expands each date once, not once per pass, and what pass 1 checked for the
// prefixes is what pass 2 writes.
TEST(KorminWithTagdesk, EachFieldIsMadeOnceALabelAndWrittenAsChecked) {
    CountingHost host;
    tgprint::SetPrintHost(&host);
    kormin_test::Job job("140XI");
    job.Service(tgprint::DriverServiceCallback);
    constexpr int kLabels = 3;
    ASSERT_EQ(job.drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0), 1);
    for (int label = 1; label <= kLabels; ++label) {
        const std::string code = "Box " + std::to_string(label);
        job.Label([&] {
            RECT bar{40, 40, 600, 190}, date{40, 220, 400, 260};
            EXPECT_EQ(job.drv.BarCode(&bar, BC_CODE128, 0, 3, 150, 0, 0, code.c_str(), 0), 1);
            EXPECT_EQ(job.drv.Text(&date, "<<TIME>>", 0, 0, 301, 351, 100, 0, 400, nullptr), 1);
        });
        if (label < kLabels) {
            ASSERT_EQ(job.drv.NextLabel(), 1);
        }
        if (label == 1) {
            // The first label's time, as pass 1 saw it, with the label's own prefixes.
            EXPECT_NE(job.sink->bytes.find("^FD12:00^FS"), std::string::npos) << job.sink->bytes;
            EXPECT_EQ(host.expansions, 1);
        }
    }
    EXPECT_EQ(job.drv.EndPrintLabel(0), 1) << job.sink->bytes;
    tgprint::SetPrintHost(nullptr);
    EXPECT_EQ(host.encodes, kLabels);
    EXPECT_EQ(host.expansions, kLabels);
    // Later labels hold the prefix in their time: they change it for the
    // label and print the text whole.
    EXPECT_NE(job.sink->bytes.find("^CC#"), std::string::npos) << job.sink->bytes;
    EXPECT_NE(job.sink->bytes.find("#FD12:00^01#FS"), std::string::npos) << job.sink->bytes;
    for (int label = 1; label <= kLabels; ++label)
        EXPECT_NE(job.sink->bytes.find(">:Box " + std::to_string(label)), std::string::npos) << label;
}
