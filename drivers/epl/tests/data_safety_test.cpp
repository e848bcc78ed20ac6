// Field data never becomes EPL commands: quotes and backslashes stay inside
// their quoted strings, and data that would end a command line is refused.
// The streams are read back as a printer reads them.
#include <gtest/gtest.h>

#include <functional>

#include "epl_reader.h"
#include "job.h"

using namespace vostel_test;

namespace {

constexpr char kLabel[] = "C:\\LABELS\\LABEL1.LBL";

// One job of the worked label plus one more field; the answers that field got.
std::vector<int> JobWith(Job& j, const std::function<int(vostel::Driver&)>& field) {
    j.SetUp(400, 30);
    std::vector<int> answers;
    if (j.drv.StartPrintLabel("LPT1", kLabel, 1, 1, 2, 10, 0) != 1) return answers;
    j.Render([&] {
        WorkedFields(j.drv, "Lot 7");
        answers.push_back(field(j.drv));
    });
    return answers;
}

bool HasText(const eplread::Label& label, const std::string& text) {
    for (const auto& t : label.texts)
        if (t.text == text) return true;
    return false;
}

}  // namespace

TEST(VostelDataSafety, DataThatWouldEndTheCommandLineIsRefused) {
    struct Case {
        const char* name;
        std::function<int(vostel::Driver&, const char*)> field;
    };
    const Case fields[] = {
        {"fixed text",
         [](vostel::Driver& d, const char* data) {
             RECT r{60, 250, 300, 270};
             return d.Text(&r, data, 0, 0, 301, 351, 102, 0, 400, nullptr);
         }},
        {"variable text",
         [](vostel::Driver& d, const char* data) {
             d.Query(0, DQ_FIELD_VARIABLE);
             RECT r{60, 250, 300, 270};
             return d.Text(&r, data, 0, 0, 301, 351, 102, 0, 400, nullptr);
         }},
        {"barcode",
         [](vostel::Driver& d, const char* data) {
             RECT r{60, 300, 400, 380};
             return d.BarCode(&r, BC_CODE128, 0, 2, 100, 1, 0, data, 0);
         }},
    };
    for (const char* data : {"A\r\nP9", "B\nFK\"LABEL1\"", "C\rP9"}) {
        for (const Case& c : fields) {
            SCOPED_TRACE(std::string(c.name) + " " + data);
            Job j(kWorkedOptions);
            const std::vector<int> answers = JobWith(j, [&](vostel::Driver& d) { return c.field(d, data); });
            EXPECT_EQ(answers, (std::vector<int>{0, 0})) << "refused in both renderings";
            EXPECT_EQ(j.drv.EndPrintLabel(0), 0) << "the job reports the refused field";
            const eplread::Result r = eplread::ReadEpl(j.Take(), 832, 400);
            EXPECT_TRUE(r.problems.empty()) << r.problems.front();
            ASSERT_EQ(r.labels.size(), 1u) << "no print command of the data's own";
            EXPECT_EQ(r.labels[0].quantity, 1);
            EXPECT_TRUE(HasText(r.labels[0], "HELLO")) << "the other fields are printed";
            EXPECT_TRUE(HasText(r.labels[0], "Lot 7"));
        }
    }
}

TEST(VostelDataSafety, Pdf417DataKeepsQuotesAndBackslashesInsideItsString) {
    Job j(kWorkedOptions);
    const std::vector<int> answers = JobWith(j, [](vostel::Driver& d) {
        RECT r{10, 20, 109, 59};
        return d.BarCode(&r, NS_PDF417, 3, 2, 8, 0, 0, "A\"P9\\", (7u << 16) | 12u);
    });
    EXPECT_EQ(answers, (std::vector<int>{1, 1}));
    EXPECT_EQ(j.drv.EndPrintLabel(0), 1);
    const std::string stream = j.Take();
    EXPECT_NE(stream.find("b10,20,P,100,40,s3,c1,f0,x2,y8,r12,l7,o0,\"A\\\"P9\\\\\"\r\n"), std::string::npos)
        << stream;
}
