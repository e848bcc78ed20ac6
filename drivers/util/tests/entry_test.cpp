// PrnIOfunction's reading of a call record, on a driver that records what
// it was asked; the instances it creates and frees.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tg_driver_entry.h"

namespace {

struct Recorded {
    std::string name;
    std::vector<std::intptr_t> args;
};

class RecordingEntry : public tgdrv::DriverEntry {
public:
    std::vector<Recorded>* calls;
    int answer = 7;
    explicit RecordingEntry(std::vector<Recorded>* c) : calls(c) {}

    int Note(const char* name, std::initializer_list<std::intptr_t> args) {
        calls->push_back({name, args});
        return answer;
    }
    static std::intptr_t W(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

    int StartPrintLabel(const char* port, const char* document, int copies, int lengthDots, int widthDots,
                        int charset, int speed, int density, int pauseCut) override {
        return Note("start", {W(port), W(document), copies, lengthDots, widthDots, charset, speed, density, pauseCut});
    }
    int EndPrintLabel(int trailer) override { return Note("end", {trailer}); }
    int NextLabel() override { return Note("next", {}); }
    int BitBlt(int x, int y, HBITMAP bitmap) override { return Note("bitblt", {x, y, W(bitmap)}); }
    int BarCode(RECT* rect, int type, int ratio, int module, int height, int hr, int rotation, const char* data,
                tg::PtrWord extra) override {
        return Note("barcode", {W(rect), type, ratio, module, height, hr, rotation, W(data),
                                static_cast<std::intptr_t>(extra)});
    }
    int Text(RECT* rect, const char* text, int attribute, int style, int width, int height, int font, int rotation,
             int spacing, HDC measure) override {
        return Note("text", {W(rect), W(text), attribute, style, width, height, font, rotation, spacing, W(measure)});
    }
    int ActualToPrinter(RECT* out, const RECT* in) override { return Note("a2p", {W(out), W(in)}); }
    int PrinterToActual(RECT* out, const RECT* in) override { return Note("p2a", {W(out), W(in)}); }
    int GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) override {
        return Note("origin", {lines, rotation, W(rect), W(x), W(y)});
    }
    int GetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) override {
        return Note("width", {type, ratioCode, moduleWord, length, W(data)});
    }
    int GetBarCodeHeight(int height, int sizeWord, const RECT* third) override {
        return Note("height", {height, sizeWord, W(third)});
    }
    int FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out, const char* text,
                      int spacing) override {
        return Note("step", {W(hdc), font, width, height, style, W(out), W(text), spacing});
    }
    HFONT FieldFont(HDC hdc, int font, int width, int height, int style, int rotation, int spacing) override {
        Note("font", {W(hdc), font, width, height, style, rotation, spacing});
        return reinterpret_cast<HFONT>(static_cast<std::intptr_t>(0x1234));
    }
    int GetPrintMaxWidth() override { return Note("maxwidth", {}); }
    int GetPrintMaxHeight() override { return Note("maxheight", {}); }
    int EnumFonts(char* name, int font) override { return Note("enum", {W(name), font}); }
    std::intptr_t Query(tg::PtrWord value, int code) override {
        if (code == 9999) throw std::runtime_error("inside the driver");
        return Note("query", {static_cast<std::intptr_t>(value), code});
    }
    int Rectangle(RECT* rect, int lineWidth) override { return Note("rectangle", {W(rect), lineWidth}); }
    int Line(RECT* rect, int direction, int reverse) override { return Note("line", {W(rect), direction, reverse}); }
};

std::vector<Recorded> g_calls;
std::unique_ptr<tgdrv::DriverEntry> NewRecording() { return std::make_unique<RecordingEntry>(&g_calls); }

struct Host {
    tgdrv::InstanceTable table;
    PrnIORecord r{};
    Host() {
        g_calls.clear();
        r.command = PIO_CREATE;
        EXPECT_EQ(Call(), 1);
    }
    std::intptr_t Call() { return tgdrv::PrnIOCall(&r, table, NewRecording); }
    std::intptr_t Call(int command, std::initializer_list<tg::PtrWord> args) {
        r.command = static_cast<tg::PtrWord>(command);
        int i = 0;
        for (tg::PtrWord& a : r.args) a = ~tg::PtrWord(0);  // words beyond the arguments are not read
        for (tg::PtrWord a : args) r.args[i++] = a;
        return Call();
    }
};

// A word whose high half (and, in the 64-bit build, high 32 bits) is garbage.
constexpr tg::PtrWord kGarbageHigh16 = 0xBEEF0003u;

}  // namespace

TEST(PrnIOEntry, CreateHandsOutABlockThatKnowsItsOwnHandle) {
    Host h;
    ASSERT_NE(h.r.instance, 0u);
    HGLOBAL self = *PrnPtrFromWord<HGLOBAL>(h.r.instance);
    EXPECT_EQ(GlobalLock(self), PrnPtrFromWord<void>(h.r.instance));
    GlobalUnlock(self);
    PrnIORecord other{};
    other.command = PIO_CREATE;
    ASSERT_EQ(tgdrv::PrnIOCall(&other, h.table, NewRecording), 1);
    EXPECT_NE(other.instance, h.r.instance);
    EXPECT_EQ(tgdrv::PrnIOCall(&other, h.table, nullptr) , 0) << "PIO_CREATE without a driver stores nothing";
}

TEST(PrnIOEntry, FreeAnswersOneOnceAndZeroForNullOrUnknown) {
    Host h;
    const tg::PtrWord instance = h.r.instance;
    EXPECT_EQ(h.Call(PIO_FREE, {}), 1);
    EXPECT_EQ(h.Call(PIO_FREE, {}), 0);
    EXPECT_EQ(h.Call(PIO_GET_PRINT_MAX_WIDTH, {}), 0) << "a freed instance is unknown";
    h.r.instance = 0;
    EXPECT_EQ(h.Call(PIO_FREE, {}), 0);
    h.r.instance = instance;
    EXPECT_EQ(g_calls.size(), 0u);
}

TEST(PrnIOEntry, UnknownCommandsAndNullRecordsAnswerZeroAndCallNothing) {
    Host h;
    for (int command : {2, 9, 19, 29, 41, 99, -1}) EXPECT_EQ(h.Call(command, {1, 2, 3}), 0) << command;
    EXPECT_EQ(g_calls.size(), 0u);
    EXPECT_EQ(tgdrv::PrnIOCall(nullptr, h.table, NewRecording), 0);
}

TEST(PrnIOEntry, NarrowArgumentsAreReadFromTheirLowBits) {
    Host h;
    const tg::PtrWord port = reinterpret_cast<tg::PtrWord>("LPT1"), doc = reinterpret_cast<tg::PtrWord>("doc");
    EXPECT_EQ(h.Call(PIO_START_PRINT_LABEL, {port, doc, kGarbageHigh16, 400, 832, 0xFFFFFF01u, 0x102, 0x10A,
                                             kGarbageHigh16}),
              7);
    EXPECT_EQ(h.Call(PIO_END_PRINT_LABEL, {kGarbageHigh16}), 7);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].args, (std::vector<std::intptr_t>{static_cast<std::intptr_t>(port),
                                                           static_cast<std::intptr_t>(doc), 3, 400, 832, 1, 2, 10, 3}));
    EXPECT_EQ(g_calls[1].args, std::vector<std::intptr_t>{3});
}

TEST(PrnIOEntry, AnswersFollowTheCommandTable) {
    Host h;
    RECT a{}, b{};
    const tg::PtrWord pa = reinterpret_cast<tg::PtrWord>(&a), pb = reinterpret_cast<tg::PtrWord>(&b);
    EXPECT_EQ(h.Call(PIO_NEXT_LABEL, {}), 1) << "whatever the driver's own answer";
    EXPECT_EQ(h.Call(PIO_END_PRINT_LABEL, {0}), 7) << "the end's own answer";
    EXPECT_EQ(h.Call(PIO_CIRCLE, {pa, 2, 0, 1, 3, 4}), 0) << "no command-language driver draws circles";
    EXPECT_EQ(h.Call(PIO_FIELD_FONT, {0, 55, 102, 301, 351, 0, 1, 400}), 0x1234);
    EXPECT_EQ(h.Call(PIO_ACTUAL_TO_PRINTER, {pa, 0}), 0) << "no input rectangle";
    EXPECT_EQ(h.Call(PIO_PRINTER_TO_ACTUAL, {0, pb}), 0) << "no output rectangle";
    EXPECT_EQ(h.Call(PIO_ACTUAL_TO_PRINTER, {pa, pb}), 7);
    EXPECT_EQ(h.Call(PIO_GET_PRINTER_NAME, {0, 9999}), 0) << "an exception stays inside";
    EXPECT_EQ(h.Call(PIO_GET_PRINTER_NAME, {5, DQ_SPEED_RANGE}), 7);
    std::vector<std::string> names;
    for (const Recorded& c : g_calls) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"next", "end", "font", "a2p", "query"}));
    EXPECT_EQ(g_calls[2].args, (std::vector<std::intptr_t>{0, 102, 301, 351, 0, 1, 400}))
        << "the second argument of FieldFont is not passed on";
}

TEST(PrnIOEntry, EveryOperationGetsItsWordsInOrder) {
    Host h;
    struct Case {
        int command;
        std::vector<tg::PtrWord> words;
        const char* name;
        std::vector<std::intptr_t> expected;
    };
    const Case cases[] = {
        {PIO_BITBLT, {10, 20, 0x300}, "bitblt", {10, 20, 0x300}},
        {PIO_BARCODE, {0x10000, 108, 1, 2, 100, 1, 3, 0x20000, 0x70005}, "barcode",
         {0x10000, 108, 1, 2, 100, 1, 3, 0x20000, 0x70005}},
        {PIO_TEXT, {0x10000, 0x20000, 0x8000, 0x1002, 301, 352, 102, 1, 401, 0x30000}, "text",
         {0x10000, 0x20000, 0x8000, 0x1002, 301, 352, 102, 1, 401, 0x30000}},
        {PIO_RECTANGLE, {0x10000, 3, 99}, "rectangle", {0x10000, 3}},
        {PIO_LINE, {0x10000, 1, static_cast<tg::PtrWord>(PrnWordFromInt(-1))}, "line", {0x10000, 1, -1}},
        {PIO_GET_PRINT_ORIGIN, {2, 3, 0x10000, 0x20000, 0x30000}, "origin", {2, 3, 0x10000, 0x20000, 0x30000}},
        {PIO_GET_BARCODE_WIDTH, {101, 201, 302, 5, 0x10000}, "width", {101, 201, 302, 5, 0x10000}},
        {PIO_GET_BARCODE_HEIGHT, {100, 302, 0}, "height", {100, 302, 0}},
        {PIO_FIELD_CHAR_STEP, {0x40000, 102, 301, 351, 0, 0x10000, 0x20000, 400}, "step",
         {0x40000, 102, 301, 351, 0, 0x10000, 0x20000, 400}},
        {PIO_GET_PRINT_MAX_WIDTH, {}, "maxwidth", {}},
        {PIO_GET_PRINT_MAX_HEIGHT, {}, "maxheight", {}},
        {PIO_ENUM_FONTS, {0x10000, 100}, "enum", {0x10000, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        h.r.command = static_cast<tg::PtrWord>(c.command);
        for (tg::PtrWord& a : h.r.args) a = 0;
        for (std::size_t i = 0; i < c.words.size(); ++i) h.r.args[i] = c.words[i];
        EXPECT_EQ(h.Call(), 7);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].name, c.name);
        EXPECT_EQ(g_calls[0].args, c.expected);
    }
}
