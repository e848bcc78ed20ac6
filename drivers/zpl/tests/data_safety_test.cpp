// Field data never becomes printer commands: the stream is read back as a
// printer reads it, and drawn by an outside renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "memory_port.h"
#include "oracle.h"

namespace {

struct Command {
    std::string name;  // two letters
    std::string args;  // up to the next prefix; field data for FD and FV
};

// Splits a stream into commands as the printer does: a format or command
// prefix starts a command wherever it stands, "^CC" and "^CT" change them.
std::vector<Command> ReadCommands(const std::string& s, char fmt = '^', char cmd = '~') {
    std::vector<Command> out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != fmt && s[i] != cmd) {
            ++i;
            continue;
        }
        Command c;
        c.name = s.substr(i + 1, 2);
        i += 3;
        if (c.name == "CC" || c.name == "CT") {
            c.args = s.substr(i, 1);
            (c.name == "CC" ? fmt : cmd) = c.args.empty() ? fmt : c.args[0];
            ++i;
            out.push_back(c);
            continue;
        }
        const std::size_t end = s.find_first_of(std::string{fmt, cmd}, i);
        c.args = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? s.size() : end;
        out.push_back(c);
    }
    return out;
}

std::vector<std::string> FieldData(const std::vector<Command>& commands) {
    std::vector<std::string> data;
    for (const Command& c : commands)
        if (c.name == "FD" || c.name == "FV") data.push_back(c.args);
    return data;
}

bool OnlyKnownCommands(const std::vector<Command>& commands) {
    static const char* const known[] = {"XA", "XZ", "FO", "FD", "FS", "CC", "CT", "BY", "BC", "B3", "B7",
                                        "PQ", "PO", "SZ", "CI", "IA", "MN", "AA", "AC"};
    for (const Command& c : commands)
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return c.name == k; }) ==
            std::end(known))
            return false;
    return true;
}

// The host's Code 128 encoding in code set B, in the request buffer.
int WINAPI Code128B(int code, tg::PtrWord arg) {
    if (code != DS_ENCODE_CODE128) return 0;
    unsigned char* b = reinterpret_cast<unsigned char*>(arg);
    const std::string out = "\xF1" + std::string(reinterpret_cast<const char*>(b + 1)) + "\xF3\xFF";
    std::memcpy(b, out.c_str(), out.size() + 1);
    return 0;
}

const char kAllCandidates[] = "#!:;<=>?_/.-+*)($";

}  // namespace

TEST(KorminDataSafety, HostileDataStaysFieldData) {
    const std::vector<std::string> texts = {"AB^FXPWN", "x~JRy", "^~", "A^B", "C#D!E", "#!:;<=>?_/.-+"};
    for (const char* options : {"140XI", "140XI C=,!#"}) {
        SCOPED_TRACE(options);
        const bool own = std::strchr(options, '=') != nullptr;
        kormin_test::Job job(options);
        job.Service(Code128B);
        std::vector<int> answers;
        ASSERT_EQ(job.Run([&] {
            answers.clear();
            int y = 0;
            for (const std::string& t : texts) {
                RECT r{0, y, 100, y + 20};
                answers.push_back(job.drv.Text(&r, t.c_str(), 0, 0, 301, 351, 102, 0, 400, nullptr));
                y += 30;
            }
            RECT b{0, 300, 400, 400}, c{0, 420, 400, 520}, p{0, 540, 0, 0};
            answers.push_back(job.drv.BarCode(&b, BC_CODE39, 0, 2, 100, 0, 0, "AB^FXPWN", 0));
            answers.push_back(job.drv.BarCode(&c, BC_CODE128, 0, 2, 100, 0, 0, "Q^XZ~JA", 0));
            answers.push_back(job.drv.BarCode(&p, NS_PDF417, 5, 2, 8, 0, 0, "P^Q~R", 4));
        }), 1);
        EXPECT_EQ(answers, std::vector<int>(answers.size(), 1));
        const std::vector<Command> commands = ReadCommands(job.sink->bytes, own ? '!' : '^', own ? '#' : '~');
        EXPECT_TRUE(OnlyKnownCommands(commands)) << job.sink->bytes;
        std::vector<std::string> expect = texts;
        expect.push_back("AB^FXPWN");
        expect.push_back(">:Q^XZ~JA");
        expect.push_back("P^Q~R");
        EXPECT_EQ(FieldData(commands), expect) << job.sink->bytes;
    }
}

TEST(KorminDataSafety, PrefixFitsEveryFieldOfTheLabel) {
    // The first text needs a new format prefix; the second holds the first
    // candidate, so the label takes the next one.
    kormin_test::Job job("140XI");
    job.Run([&] {
        RECT a{0, 0, 10, 10}, b{0, 20, 10, 30};
        job.drv.Text(&a, "A^B", 0, 0, 301, 351, 100, 0, 400, nullptr);
        job.drv.Text(&b, "C#D", 0, 0, 301, 351, 100, 0, 400, nullptr);
    });
    EXPECT_NE(job.sink->bytes.find("^XA^CC!!XZ!XA"), std::string::npos) << job.sink->bytes;
    EXPECT_EQ(FieldData(ReadCommands(job.sink->bytes)), (std::vector<std::string>{"A^B", "C#D"}));
}

TEST(KorminDataSafety, DataWithNoFreePrefixIsRefused) {
    kormin_test::Job job("140XI");
    const std::string hostile = std::string(kAllCandidates) + "^FXGOTCHA";
    int refused = -1, kept = -1;
    EXPECT_EQ(job.Run([&] {
        RECT a{0, 0, 10, 10}, b{0, 20, 10, 30};
        refused = job.drv.Text(&a, hostile.c_str(), 0, 0, 301, 351, 100, 0, 400, nullptr);
        kept = job.drv.Text(&b, "SAFE", 0, 0, 301, 351, 100, 0, 400, nullptr);
    }), 0) << "the job reports the refused field";
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(job.sink->bytes.find("GOTCHA"), std::string::npos) << job.sink->bytes;
    EXPECT_EQ(FieldData(ReadCommands(job.sink->bytes)), std::vector<std::string>{"SAFE"});
}

TEST(KorminDataSafety, RenderedLabelShowsTheDataAsData) {
    kormin_test::Job job("140XI");
    job.Service(Code128B);
    ASSERT_EQ(job.Run([&] {
        RECT t{40, 20, 400, 60}, c{40, 120, 700, 270};
        job.drv.Text(&t, "^XZ^XA^FO0,0^GB800,800,800^FS", 0, 0, 302, 352, 102, 0, 400, nullptr);
        job.drv.BarCode(&c, BC_CODE128, 0, 3, 150, 0, 0, "AB^FX~JR", 0);
    }), 1);
    const std::string png = tgtest::TempDir("kormin_safety") + "\\label.png";
    ASSERT_TRUE(tgtest::RenderZpl(job.sink->bytes, 100, 50, 8, png)) << job.sink->bytes;
    const auto found = tgtest::ZXingRead(png, "-noscale");
    ASSERT_EQ(found.size(), 1u) << job.sink->bytes;
    EXPECT_EQ(found[0].format, "Code128");
    EXPECT_EQ(found[0].text, "AB^FX~JR");
}
