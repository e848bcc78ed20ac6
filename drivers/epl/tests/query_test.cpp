// Every answer of the query channel; menus, combo boxes and dialog controls
// are real windows.
#include <gtest/gtest.h>

#include <cstring>

#include "job.h"

using namespace vostel_test;

namespace {

struct Answer {
    const char* options;
    int code;
    tg::PtrWord value;
    int expect;
};

}  // namespace

TEST(VostelQueries, PlainAnswers) {
    std::int32_t counterZero[4] = {1, 1, 0, 0}, counterOne[4] = {1, 1, 1, 0};
    std::int32_t flag[1] = {1};
    const char* empty = "";
    const char* caret = "ab^";
    const char* plain = "ab";
    const Answer answers[] = {
        {"", DQ_CAPABILITIES, 0, 0x3458},
        {"TLP-2844", DQ_CAPABILITIES, 0, 0x34DC},
        {"TLP-2844 NC", DQ_CAPABILITIES, 0, 0x3458},
        {"qb-450 cut", DQ_CAPABILITIES, 0, 0x345A},
        {"TLP-2642 CUT", DQ_CAPABILITIES, 0, 0x34DE},
        {"", DQ_DEFAULT_FONT, 0, 102},
        {"", DQ_SET_SERVICE_CALLBACK, 0, 0},
        {"", DQ_NEXT_PASS, 0, 1},
        {"", DQ_DISABLE_MENU_ITEMS, 0, 0},
        {"", DQ_DISABLE_MORE_MENU_ITEMS, 0, 0},
        {"", DQ_SET_COUNTER_FIELD, Word(counterZero), 1},
        {"", DQ_MAX_VARIABLE_LENGTH, 0, 29},
        {"", DQ_LEFT_ORIGIN, 600, 132},  // (864 - 600) / 2
        {"", DQ_LEFT_ORIGIN, 2000, 0},
        {"", DQ_FIXED_VALUE, 0, 10},
        {"", DQ_ADJUST_BARCODE_MENU, 0, 0},
        {"", DQ_ADJUST_BARCODE_DIALOG, 0, 1},
        {"", DQ_SET_LABEL_SIZE, 400, 0},
        {"", DQ_SET_OPTIONS, Word(empty), 0},
        {"", DQ_SET_PRINTER_NAME, Word(empty), 0},
        {"", DQ_SET_FIELD, 0, 1},
        {"", DQ_SET_JOB, 0, 0},
        {"", DQ_SET_EXTRA_FILE, 0, 0},
        {"", DQ_SET_EXTRA_FILE_BYTE, 7, 0},
        {"", DQ_DRIVER_INFO_DIALOG, 0, 1},
        {"", DQ_CHECK_DIGIT_FLAG, 1, 1},
        {"", DQ_FILL_BUFFER_DIGITS, 0, 1},
        {"", DQ_ADJUST_FONT_MENU, 0, 0},
        {"", DQ_DEFAULT_COUNTER_BARCODE, 0, 101},
        {"", DQ_SET_DATE_INFO, 0, 1},
        {"", DQ_GET_MARGINS, 0, 1},
        {"", DQ_PACKED_PAIR, 0, 0x0606},
        {"", DQ_BARCODE_ORIENTATION, 1, 1},
        {"", DQ_TEXT_FILTER, 0, 1},
        {"", DQ_ADJUST_FIELD_BLOCK, 0, 1},
        {"", DQ_IS_FIXED_FONT, 100, 1},
        {"", DQ_ABORT, 0, 1},
        {"", DQ_SET_MEDIA_TRACKING, 1, 0},
        {"", DQ_USES_PRINT_BANDS, 0, 0},
        {"QB-440", DQ_USES_PRINT_BANDS, 0, 1},
        {"", DQ_SET_FOIL_SAVER, 1, 0},
        {"", DQ_FIELD_VARIABLE, 0, 1},
        {"", DQ_NO_INTERSPACING, 0, 1},
        {"", DQ_NO_COUNTER_BARCODE, 100, 1},
        {"", DQ_NO_COUNTER_BARCODE, 101, 0},
        {"", DQ_NO_COUNTER_BARCODE, 109, 1},
        {"", DQ_NO_COUNTER_BARCODE, 110, 1},
        {"", DQ_PRINTER_COUNTER, 101, 1},
        {"", DQ_REFUSES_UNLINKED_ADDON, 0, 1},
        {"", DQ_ADDON_TEXT, Word(empty), 1},
        {"", DQ_FIELD_MASK, Word(empty), 0},
        {"", DQ_CAPABILITIES2, 0, 0x78},
        {"QB-485", DQ_CAPABILITIES2, 0, 0x68},
        {"", DQ_ZPL2_TEST, 0, 0},
        {"QB-440", DQ_ZPL2_TEST, 0, 2},
        {"QB-440", DQ_PRINT_MODE_COUNT, 0, 2},
        {"", DQ_PRINT_MODE_COUNT, 0, 0},
        {"", DQ_SET_MEDIA_TYPE, 2, 1},
        {"", DQ_SET_PRINT_MODE, 1, 1},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 100, 0},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 101, 1},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 104, 1},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 105, 0},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 108, 1},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 109, 0},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 110, 1},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 113, 1},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 115, 1},
        {"", DQ_BARCODE_TYPE_SUPPORTED, 116, 0},
        {"", DQ_COLOR_BITMAPS, 0, 0},
        {"BW", DQ_COLOR_BITMAPS, 0, 1},
        {"", DQ_ADJUST_COPIES, 0, 1},
        {"", DQ_MAX_COUNTER_STEP, 0, 1},
        {"", DQ_CLEAR_COUNTER_MARK, Word(counterZero), 1},
        {"", DQ_CLEAR_COUNTER_MARK, Word(counterOne), 0},
        {"", DQ_SET_BITMAP_PALETTE, 0, 0},
        {"", DQ_SET_ORIENTATION, 1, 1},
        {"", DQ_FILL_MEDIA_TYPES, 0, 1},
        {"", DQ_HAS_DEFAULT_PRINT_MODE, 0, 0},
        {"QB-450V", DQ_HAS_DEFAULT_PRINT_MODE, 0, 1},
        {"", DQ_FILL_PRINT_MODES, 0, 1},
        {"QB-450V", DQ_DEFAULT_PRINT_MODE, 0, 1},
        {"", DQ_DEFAULT_PRINT_MODE, 0, 0},
        {"", DQ_FILL_SENSOR_TYPES, 0, 1},
        {"", DQ_SET_LABEL_COUNT, 0, 1},
        {"", DQ_SET_FIELD_NAME, Word(empty), 1},
        {"", DQ_BEGIN_PARAGRAPH, 0, 1},
        {"", DQ_END_PARAGRAPH, 0, 1},
        {"", DQ_FULL_SETUP_FLAG, Word(flag), 1},
        {"", DQ_DEFAULT_GAP, 0, 30},
        {"", DQ_SET_GAP_LENGTH, 30, 1},
        {"", DQ_SET_LABEL_OFFSET, 5, 1},
        {"", DQ_NATIVE_PDF417, 0, 1},
        {"", DQ_PRINTER_PAGE_APPLIED, 0, 1},
        {"", DQ_PRINTER_PAGE_CHANGING, 0, 1},
        {"", DQ_INSTALL_EDIT_MENU, 0, 0},
        {"", DQ_INSTALL_PRINT_MENU, 0, 0},
        {"", DQ_REMOVE_MENU, 0, 0},
        {"", DQ_MENU_COMMAND, 0, 0},  // no configured port: no service dialog
        {"", DQ_MENU_COMMAND_NO_PARENT, 0, 0},
        {"", DQ_KEEP_CHANNEL_OPEN, Word(flag), 1},
        {"", DQ_CLOSE_CHANNEL, 0, 1},
        {"", DQ_SET_PRINT_OFFSETS, 0x00100000, 1},
        {"", DQ_TEXT_END_CHECK, Word(empty), 1},
        {"", DQ_TEXT_END_CHECK, Word(caret), 0},
        {"", DQ_TEXT_END_CHECK, Word(plain), 1},
        {"", DQ_GET_ALARM, 0, -1},
        {"", DQ_IS_2844_FAMILY, 0, 0},
        {"LP-3842", DQ_IS_2844_FAMILY, 0, 1},
        {"", DQ_INIT, 0, 1},
        // Codes Vostel does not know.
        {"", DQ_TEXT_HOOK, 0, 0},         {"", DQ_CHECK_ROTATION, 0, 0},  {"", DQ_IS_DOUBLE_BYTE_FONT, 0, 0},
        {"", DQ_IS_SCALABLE_FONT, 0, 0}, {"", 15, 0, 0},                  {"", DQ_MAX_CHAR_EXTENT_ACROSS, 0, 0},
        {"", DQ_CAPABILITY_PROBE, 0, 0}, {"", DQ_DRIVER_FONT_HEIGHT, 0, 0}, {"", DQ_IS_UPPERCASE_FONT, 0, 0},
        {"", DQ_OUTPUT_NAME, 0, 0},      {"", DQ_CAN_STOP_PRINTER, 0, 0},  {"", DQ_MAX_LINE_WIDTH, 0, 0},
        {"", DQ_TEXT_AS_IS, 0, 0},       {"", DQ_COLOR_TABLE, 0, 0},       {"", DQ_SET_COLOR, 0, 0},
        {"", DQ_DOWNLOAD_FONT, 0, 0},    {"", DQ_PASS_COUNT, 0, 0},        {"", DQ_SET_CODE_PAGE, 3, 0},
        {"", DQ_START_POSITION_RANGE, 0, 0}, {"", DQ_CLOCK_FIELD_TEST, 0, 0}, {"", DQ_NATIVE_DATAMATRIX, 0, 0},
        {"", 162, 0, 0},                 {"", DQ_SET_PRINT_SIDE, 1, 0},    {"", DQ_BEGIN_FIELD, 0, 0},
        {"", DQ_NATIVE_QRCODE, 0, 0},    {"", DQ_RFID_SUPPORT, 0, 0},      {"", DQ_FONT_CHARSET, 0, 0},
        {"", DQ_EXIT, 0, 0},             {"", 256, 0, 0},                  {"", -2, 0, 0},
        {"", 100000, 0, 0},
    };
    for (const Answer& a : answers) {
        Job j(a.options);
        EXPECT_EQ(j.drv.Query(a.value, a.code), a.expect) << a.options << " code " << a.code;
        EXPECT_EQ(j.Take(), "") << "a query wrote: code " << a.code;
    }
}

TEST(VostelQueries, NameModelListAndPrinterRequest) {
    Job j("");
    char name[32] = "xxxxxxxxxx";
    EXPECT_EQ(j.drv.Query(Word(name), DQ_DRIVER_NAME), 6);
    EXPECT_STREQ(name, "VOSTEL");
    const char* const* list = nullptr;
    EXPECT_EQ(j.drv.Query(Word(&list), DQ_MODEL_TABLE), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "__TLP-2642");
    DriverPrinterRequest other{3, 0, reinterpret_cast<tg::PtrWord>("CAL LPT1"), 0, 0};
    EXPECT_EQ(j.drv.Query(Word(&other), DQ_PRINTER_REQUEST), 0);
    DriverPrinterRequest notCal{kPrinterRequestCalibrate, 0, reinterpret_cast<tg::PtrWord>("SET LPT1"), 0, 0};
    EXPECT_EQ(j.drv.Query(Word(&notCal), DQ_PRINTER_REQUEST), 1);
    EXPECT_TRUE(j.ports.log->opens.empty()) << "only CAL calibrates";
    DriverPrinterRequest cal{kPrinterRequestCalibrate, 0, reinterpret_cast<tg::PtrWord>("cal   LPT2"), 0, 0};
    EXPECT_EQ(j.drv.Query(Word(&cal), DQ_PRINTER_REQUEST), 1);
    ASSERT_EQ(j.ports.log->opens.size(), 1u);
    EXPECT_EQ(j.ports.log->opens[0].name, "LPT2");
    EXPECT_EQ(j.ports.log->opens[0].document, "CaliBr");
    EXPECT_EQ(j.ports.log->bytes["LPT2"], "\n\nxa\n\n");
}

TEST(VostelQueries, MenusAreGreyedEnabledAndExtended) {
    Job j("");
    HMENU menu = CreatePopupMenu();
    for (UINT id : {105u, 106u, 116u, 117u, 119u, 120u, 301u, 304u, 305u, 307u, 308u, 309u, 310u, 311u, 4096u, 4097u})
        AppendMenuA(menu, MF_STRING, id, "x");
    auto grey = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    j.drv.Query(Word(menu), DQ_DISABLE_MENU_ITEMS);
    for (UINT id : {105u, 106u, 116u, 117u, 119u}) EXPECT_TRUE(grey(id)) << id;
    EXPECT_FALSE(grey(120));
    j.drv.Query(Word(menu), DQ_DISABLE_MORE_MENU_ITEMS);
    for (UINT id : {307u, 309u, 310u, 311u}) EXPECT_TRUE(grey(id)) << id;
    EXPECT_FALSE(grey(308));

    // Barcode sizes: EAN-13 offers 4 module widths on this model.
    std::int32_t pair[2] = {static_cast<std::int32_t>(tg::HandleToSlot(menu)), 103};
    EXPECT_EQ(j.drv.Query(Word(pair), DQ_ADJUST_BARCODE_MENU), 1);
    EXPECT_FALSE(grey(301));
    EXPECT_FALSE(grey(304));
    for (UINT id : {305u, 307u, 308u}) EXPECT_TRUE(grey(id)) << id;
    pair[1] = 108;  // Code 128: 10
    EXPECT_EQ(j.drv.Query(Word(pair), DQ_ADJUST_BARCODE_MENU), 1);
    for (UINT id : {301u, 304u, 305u, 307u, 308u, 309u, 310u}) EXPECT_FALSE(grey(id)) << id;
    pair[1] = 105;
    EXPECT_EQ(j.drv.Query(Word(pair), DQ_ADJUST_BARCODE_MENU), 0);

    std::int32_t font[2] = {static_cast<std::int32_t>(tg::HandleToSlot(menu)), 100};
    j.drv.Query(Word(font), DQ_ADJUST_FONT_MENU);
    EXPECT_TRUE(grey(4096));
    EXPECT_FALSE(grey(4097));

    const int before = GetMenuItemCount(menu);
    j.drv.Query(Word(menu), DQ_INSTALL_EDIT_MENU);
    j.drv.Query(Word(menu), DQ_INSTALL_PRINT_MENU);
    EXPECT_EQ(GetMenuItemCount(menu), before + 1) << "one service item";
    char text[32] = {};
    GetMenuStringA(menu, vostel::kServiceMenuId, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Service");
    j.drv.Query(Word(menu), DQ_REMOVE_MENU);
    EXPECT_EQ(GetMenuItemCount(menu), before);
    DestroyMenu(menu);
}

TEST(VostelQueries, ComboBoxesAreResetBeforeTheyAreFilled) {
    Job j("");
    HWND combo = CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST | WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(combo, nullptr);
    auto items = [&] {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[64] = {};
            SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
            out.emplace_back(buf);
        }
        return out;
    };
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale"));
    struct Case {
        int code;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {DQ_FILL_MEDIA_TYPES, {" ", "ThermTransfer", "DirectThermal"}},
        {DQ_FILL_PRINT_MODES, {" ", "Normal", "Peel Off"}},
        {DQ_FILL_SENSOR_TYPES, {"Gap", "Black Mark"}},
    };
    for (const Case& c : cases) {
        for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(j.drv.Query(Word(combo), c.code), 1);
        EXPECT_EQ(items(), c.texts) << c.code;
    }
    DestroyWindow(combo);
}

TEST(VostelQueries, FieldBlockDialogControlAndTextFilter) {
    Job j("");
    std::uint8_t block[vostel::kFieldBlockSize] = {};
    auto setType = [&](std::uint16_t t) { std::memcpy(block + kKindDataBarcodeType, &t, sizeof t); };
    j.drv.Query(Word(block), DQ_SET_FIELD);
    setType(109);
    j.drv.Query(0, DQ_ADJUST_FIELD_BLOCK);
    EXPECT_EQ(block[vostel::kBlockLayout1], 1);
    EXPECT_EQ(block[vostel::kBlockLayout2], 1);
    setType(113);
    block[vostel::kBlockBarcodeFlags] = 0x03;
    j.drv.Query(0, DQ_ADJUST_FIELD_BLOCK);
    EXPECT_EQ(block[vostel::kBlockBarcodeFlags], 0x02);

    HWND dialog = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND box = CreateWindowA("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 10, 10, dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(1601)), nullptr, nullptr);
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(j.drv.Query(Word(dialog), DQ_ADJUST_BARCODE_DIALOG), 1);
    EXPECT_FALSE(IsWindowEnabled(box));
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    setType(108);
    EXPECT_EQ(j.drv.Query(Word(dialog), DQ_ADJUST_BARCODE_DIALOG), 1);
    EXPECT_TRUE(IsWindowEnabled(box));
    DestroyWindow(dialog);

    char text[] = "Abc 12";
    DriverTextRecord record{};
    record.font = 104;
    record.text = Word(text);
    EXPECT_EQ(j.drv.Query(Word(&record), DQ_TEXT_FILTER), 1);
    EXPECT_STREQ(text, "A   12");
    char small[] = "Abc 12";
    record.font = 100;
    record.text = Word(small);
    j.drv.Query(Word(&record), DQ_TEXT_FILTER);
    EXPECT_STREQ(small, "Abc 12");
}
