// The refresh's neighbours as their contracts describe them, recording what
// they were asked, and a fresh label model per test.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tg_common.h"
#include "tg_model.h"
#include "tg_refresh.h"
#include "tg_refresh_no_program.h"
#include "tg_references.h"
#include "tg_text_style.h"
#include "tg_values_model.h"
#include "tg_print_services_no_program.h"

namespace tgrtest {

// The driver behind the print engine: answers by query code, records every
// query and every measurement it was asked for.
struct FakePrint : tg::NoDriverServices {
    // Answers by query code; a code without an entry is answered with 0.
    std::map<int, int> answers;
    std::uint32_t caps = 0;
    std::vector<std::pair<int, tg::PtrWord>> queries;
    std::vector<std::string> charSteps;  // texts the driver measured
    SIZE stepSize{0, 0};                 // 0: 10 per character, 20 high
    // When set, it replaces the answers table for every code and gets the value as a pointer, so a
    // test can read or fill the caller's structure.
    std::function<int(void*, int)> onQuery;
    std::vector<std::string> pictures;
    HBITMAP picture = nullptr;

    int DrvQuery(tg::PtrWord value, int code) override {
        // Recorded before the answer is chosen, so Count sees queries answered by onQuery as well.
        queries.emplace_back(code, value);
        if (onQuery) return onQuery(reinterpret_cast<void*>(value), code);
        auto it = answers.find(code);
        return it == answers.end() ? 0 : it->second;
    }
    std::uint32_t DrvGetCapabilities() override { return caps; }
    int DrvFieldCharStep(HDC, int, int, int, int, SIZE* extent, const char* text, int) override {
        charSteps.push_back(text ? text : "");
        // The width of stepSize is the switch: if it is 0, its height is ignored too and the
        // text's length decides, so "HELLO" measures 50 by 20. A null text counts as empty.
        if (extent)
            *extent = stepSize.cx ? stepSize : SIZE{10 * static_cast<LONG>(text ? std::strlen(text) : 0), 20};
        return 1;
    }
    HBITMAP LoadFieldPicture(const char* path, int, int) override {
        pictures.push_back(path);
        return picture;
    }
    int Count(int code) const {
        return static_cast<int>(std::count_if(queries.begin(), queries.end(),
                                              [&](const auto& q) { return q.first == code; }));
    }
};

// Windows-font runs: 10 units per character (bold 12), as high as the
// height word says; every run is recorded with its style.
struct FakeMeasure : tg::TextMeasure {
    struct Run {
        std::string text;
        int style;
    };
    std::vector<Run> runs;
    int mappings = 0;
    // Both bits of 0x1002 must be set for the bold width: "AB" is 24 wide with them and 20 with
    // only one. The mask 0x3FFF takes the 0x4000 off the height word, so 0x4000 + 30 measures 30
    // high, while an empty text has no size at all.
    SIZE MeasureWindowsFontText(HDC, const char*, int, int heightWord, int styleWord, const char* text, int,
                                int) override {
        runs.push_back({text, styleWord});
        const int perChar = (styleWord & 0x1002) == 0x1002 ? 12 : 10;
        const int n = static_cast<int>(std::strlen(text));
        return SIZE{perChar * n, n ? (heightWord & 0x3FFF) : 0};
    }
    void SetLabelMapping(HDC, int) override { ++mappings; }
};

// The database links: items answer from a table (value or a negative result).
struct FakeLinks : tg::DataLinks {
    struct Answer {
        int result;  // >= 0: the value's length is returned
        std::string value;
    };
    std::map<std::string, Answer> items;
    std::vector<std::string> requests;        // "link:item"
    std::vector<std::string> executes;        // "link:command"
    std::map<int, int> executeResults;
    bool opens = true, top = true;
    // Indexed by link number, which runs from 1 to 4; entry 0 only fills the place.
    bool open[5] = {false, true, false, false, false};
    int opened = 0, closed = 0, gotoTops = 0, fetches = 0;

    // The stored 0 only means success; Request works out the length itself from what it hands
    // over.
    void Set(const std::string& item, const std::string& value) { items[item] = {0, value}; }
    bool OpenPrintLinks() override {
        ++opened;
        return opens;
    }
    bool LinkOpen(int link) override { return link >= 1 && link <= 4 && open[link]; }
    bool GotoTop() override {
        ++gotoTops;
        return top;
    }
    int Execute(int link, const char* command) override {
        // The command is noted before the result is looked up, so a link that fails still appears
        // in the list.
        executes.push_back(std::to_string(link) + ":" + command);
        auto it = executeResults.find(link);
        return it == executeResults.end() ? 0 : it->second;
    }
    // The link number is recorded but plays no part in the lookup: an item gives the same answer
    // on every link. The text is cleared first, so each failure leaves it empty. An item that is
    // not in the table counts as end of data, and a longer value is cut to max.
    int Request(int link, const char* item, std::string& out, int max) override {
        requests.push_back(std::to_string(link) + ":" + item);
        out.clear();
        auto it = items.find(item);
        if (it == items.end()) return tg::kDbEndOfData;
        if (it->second.result < 0) return it->second.result;
        out = it->second.value.substr(0, static_cast<std::size_t>(max));
        return static_cast<int>(out.size());
    }
    void FetchPrintLinks() override { ++fetches; }
    void ClosePrintLinks() override { ++closed; }
};

struct FakeShell : tg::RefreshShell {
    struct Box {
        std::string text, title;
        UINT flags;
    };
    std::vector<Box> boxes;
    std::vector<std::string> problems;
    int beeps = 0;
    bool minimised = false;
    // The number itself is the text, so a test sees which message was chosen without depending on
    // its wording.
    std::string Text(int number) override { return "<text " + std::to_string(number) + ">"; }
    int ShowMessageBox(const std::string& text, const std::string& title, UINT flags) override {
        boxes.push_back({text, title, flags});
        return IDOK;
    }
    bool MainWindowMinimised() override { return minimised; }
    void Beep() override { ++beeps; }
    void FieldProblem(int index, const std::string& what) override {
        problems.push_back(std::to_string(index) + ": " + what);
    }
};

// A label model with the value engine on its table and the fakes installed.
class RefreshTest : public ::testing::Test {
protected:
    // The model is emptied before the fakes go in, and the live blocks are counted last, so
    // TearDown compares against a label without fields.
    void SetUp() override {
        tg::ResetModel();
        tg::UndoInit();
        tg::Model().settings.width = 1000;
        tg::Model().settings.height = 800;
        tg::SetModelPrint(&print);
        tg::SetTextMeasure(&measure);
        tg::SetDataLinks(&links);
        tg::SetRefreshShell(&shell);
        tg::SetFieldTable(&table);
        tg::SetModelFormulas(&formulas);
        tg::Refresh() = tg::RefreshState{};
        baseKeys = tg::LiveKeyCount();
    }
    // The reset comes first because it must free every block that the fields own; only then can
    // the count match baseKeys. The print run, the barcode layout and the symbol fields are
    // cleared too, although SetUp leaves them alone, because single tests install them.
    void TearDown() override {
        tg::ResetModel();
        EXPECT_EQ(tg::LiveKeyCount(), baseKeys) << "memory blocks left behind";
        tg::SetModelPrint(nullptr);
        tg::SetTextMeasure(nullptr);
        tg::SetDataLinks(nullptr);
        tg::SetRefreshShell(nullptr);
        tg::SetRefreshPrintRun(nullptr);
        tg::SetBarcodeLayout(nullptr);
        tg::SetSymbolFields(nullptr);
        tg::SetFieldTable(nullptr);
        tg::SetModelFormulas(nullptr);
        tg::Refresh() = tg::RefreshState{};
    }

    // Builds a Windows-font text that FakeMeasure sizes at 10 per character and 30 high. The name
    // is cut to 13 bytes and ends at the zeros of the empty record. The value is copied without a
    // check and has to fit its member.
    static tg::KindData Text(const char* name, const char* value, char marker = ' ', const char* source = nullptr) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, name, std::min<std::size_t>(std::strlen(name), 13));
        std::strcpy(kd.text.value, value);
        kd.text.marker = marker;
        kd.text.alignment = 1561;
        kd.text.style = tg::kStylePlain;
        kd.text.widthSize = 0x4000 + 20;
        kd.text.heightSize = 0x4000 + 30;
        kd.text.dbLink = 1;
        if (source) tg::SetFieldSourceName(tg::kKindText, kd, source, 1);
        return kd;
    }
    // The default rectangle is 100 wide and 50 high, which is what the tests expect of a field
    // that keeps its size.
    static int Add(int kind, const tg::KindData& kd, RECT r = RECT{10, 10, 110, 60}, std::uint32_t longData = 0) {
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(kind), 0, longData, 0, 0);
        return tg::Model().lastAdded;
    }
    // A copy of the record: it does not follow later passes, so it has to be read again after each
    // refresh.
    static tg::FieldRecord Record(int index) { return tg::TableCopy()[static_cast<std::size_t>(index)]; }
    // Read through the text layout for barcodes and counters as well, so it relies on their value
    // standing at the same place. The bounded length copes with a value that fills its member
    // without a final zero.
    static std::string Value(int index) {
        tg::FieldRecord r = Record(index);
        return std::string(r.kd.text.value, strnlen(r.kd.text.value, sizeof r.kd.text.value));
    }
    static std::string LongText(int index) { return tg::FieldTextBlock(Record(index).longData); }
    // Links count from 1 and the slots from 0. The slot is zeroed first, because the names are
    // copied without their final zero and must be shorter than their members.
    static void SetLinkSlot(int link, const char* service, const char* topic) {
        tg::ServerLinkSlot& s = tg::Model().links.links[link - 1];
        std::memset(&s, 0, sizeof s);
        std::memcpy(s.service, service, std::strlen(service));
        std::memcpy(s.topic, topic, std::strlen(topic));
    }

    FakePrint print;
    FakeMeasure measure;
    FakeLinks links;
    FakeShell shell;
    tg::ModelFieldTable table;
    tg::ValueEngineFormulas formulas;
    std::size_t baseKeys = 0;
};

}  // namespace tgrtest
