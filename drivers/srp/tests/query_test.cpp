// Options, models and the answers of the query channel.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "srp_texts.h"

using pelo_test::Fixture;

TEST(PeloOptions, WordsChooseModelAndSettings) {
    struct Case {
        const char* options;
        int model;
        bool cutter, mediaTypes, qr, flash, doubleBuffering;
        int charset, highest, maxLength;
    } cases[] = {
        {"", 0, false, false, false, false, false, 0, 133, 2432},
        {"srp780c flash ct3", 4, true, true, true, true, false, 3, 139, 2432},
        {"SRP770II", 1, false, false, true, false, false, 0, 139, 2432},
        {"SRP770IIC DB", 2, true, false, true, false, true, 0, 139, 1216},
        {"SRP780 DB SB", 3, false, true, true, false, false, 0, 139, 2432},
        {"SRP780C SRP770", 0, false, false, false, false, false, 0, 133, 2432},
        {"CT16", 0, false, false, false, false, false, 0, 133, 2432},
        {"ct15 Ctx junk", 0, false, false, false, false, false, 0, 133, 2432},
        {"ct15", 0, false, false, false, false, false, 15, 133, 2432},
        {"  Flash   ct1 ", 0, false, false, false, true, false, 1, 133, 2432},
    };
    for (const Case& c : cases) {
        pelo::Config cfg;
        pelo::ParseOptions(c.options, cfg);
        EXPECT_EQ(cfg.model, c.model) << c.options;
        EXPECT_EQ(cfg.cutter, c.cutter) << c.options;
        EXPECT_EQ(cfg.mediaTypes, c.mediaTypes) << c.options;
        EXPECT_EQ(cfg.nativeQr, c.qr) << c.options;
        EXPECT_EQ(cfg.flash, c.flash) << c.options;
        EXPECT_EQ(cfg.doubleBuffering, c.doubleBuffering) << c.options;
        EXPECT_EQ(cfg.charset, c.charset) << c.options;
        EXPECT_EQ(cfg.highestFont, c.highest) << c.options;
        EXPECT_EQ(cfg.maxLength, c.maxLength) << c.options;
        EXPECT_EQ(cfg.maxWidth, 832) << c.options;
        EXPECT_EQ(cfg.codePageRows, c.model == 0 ? 10 : 22) << c.options;
        EXPECT_EQ(cfg.charsetRows, c.model == 0 ? 7 : 16) << c.options;
    }
    Fixture f("srp780c flash ct3");
    EXPECT_EQ(f.Q(DQ_CAPABILITIES), 0x144F);
}

TEST(PeloQueries, InitBeforeAnyOptionTakesTheSrp770IIC) {
    pelo_test::FakeScreen screen;
    pelo::Driver drv(std::make_unique<pelo_test::MemoryPort>(std::make_shared<pelo_test::Sink>()), screen);
    EXPECT_EQ(drv.Query(0, DQ_CAPABILITIES), 0x144D);
    EXPECT_EQ(drv.Query(0, DQ_INIT), 1);
    EXPECT_EQ(drv.config().model, pelo::kSrp770IIC);
    EXPECT_EQ(drv.Query(0, DQ_CAPABILITIES), 0x144F);
    EXPECT_EQ(drv.Query(0, DQ_NATIVE_QRCODE), 1);
    char name[64];
    EXPECT_EQ(drv.EnumFonts(name, 133), 134);
    drv.Query(reinterpret_cast<tg::PtrWord>("SRP770"), DQ_SET_OPTIONS);
    EXPECT_EQ(drv.Query(0, DQ_CAPABILITIES), 0x144D);
    EXPECT_EQ(drv.Query(0, DQ_NATIVE_QRCODE), 0);
}

TEST(PeloQueries, ConstantAnswers) {
    Fixture f("SRP770");
    struct Case {
        int code;
        std::intptr_t answer;
    } cases[] = {
        {DQ_CAPABILITIES, 0x144D}, {DQ_SPEED_RANGE, 0x0401}, {DQ_DENSITY_RANGE, 0x1501},
        {DQ_DEFAULT_FONT, 103},    {DQ_IS_SCALABLE_FONT, 0}, {DQ_MAX_VARIABLE_LENGTH, 27},
        {DQ_MAX_CHAR_EXTENT_ACROSS, 3040}, {DQ_MAX_CHAR_EXTENT_ALONG, 1040},
        {DQ_CAPABILITY_PROBE, 1},  {DQ_CAN_STOP_PRINTER, 1}, {DQ_IS_FIXED_FONT, 1}, {DQ_SET_BANDS, 1},
        {DQ_TEXT_AS_IS, 1},        {DQ_PASS_COUNT, 1},       {DQ_NATIVE_PDF417, 1}, {DQ_NATIVE_MAXICODE, 1},
        {DQ_FIXED_VALUE, 10},      {DQ_STOP_PRINTER, 0},     {DQ_PACKED_PAIR, 0x0404},
        {DQ_TEXT_FILTER, 1},       {DQ_DEFAULT_SENSOR, 1},    {DQ_SENSOR_MAX, 2}, {DQ_CAPABILITIES2, 0x8020},
        {DQ_ZPL2_TEST, 0},         {DQ_HAS_DEFAULT_PRINT_MODE, 0},  {DQ_DEFAULT_GAP, 30}, {DQ_CLOCK_FIELD_TEST, -1},
        {DQ_GET_ALARM, -1},        {DQ_NATIVE_QRCODE, 0},    {DQ_SET_MEDIA_TYPE, 0},
        // Codes Pelo does not know.
        {DQ_NEXT_PASS, 0}, {DQ_CHECK_ROTATION, 0}, {DQ_LEFT_ORIGIN, 0}, {DQ_COLOR_BITMAPS, 0}, {2, 0},
        {12, 0}, {45, 0}, {95, 0}, {162, 0}, {185, 0}, {250, 0}, {DQ_EXIT, 0}, {-5, 0}, {1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(f.Q(c.code), c.answer) << c.code;

    Fixture g("SRP780");
    EXPECT_EQ(g.Q(DQ_ZPL2_TEST), 2);
    EXPECT_EQ(g.Q(DQ_HAS_DEFAULT_PRINT_MODE), 1);
    EXPECT_EQ(g.Q(DQ_SET_MEDIA_TYPE, 2), 1);
    EXPECT_EQ(g.Q(DQ_NATIVE_QRCODE), 1);
    g.Options("SRP780 DB");
    EXPECT_EQ(g.Q(DQ_MAX_CHAR_EXTENT_ACROSS), 1520);
    EXPECT_EQ(g.drv.PrintMaxHeight(), 1216);
    EXPECT_EQ(g.drv.PrintMaxWidth(), 832);
}

TEST(PeloQueries, StoringQueriesAnswerAsListed) {
    Fixture f("SRP770");
    char name[16] = {};
    EXPECT_EQ(f.Q(DQ_DRIVER_NAME, reinterpret_cast<tg::PtrWord>(name)), 4);
    EXPECT_STREQ(name, "PELO");
    DriverCounterRecord counter{1, 1, 0, 0};
    EXPECT_EQ(f.Q(DQ_SET_COUNTER_FIELD, reinterpret_cast<tg::PtrWord>(&counter)), 1);
    std::uint8_t record[20] = {};
    record[16] = 0x9A;  // 410
    record[17] = 0x01;
    EXPECT_EQ(f.Q(DQ_DRIVER_FONT_HEIGHT, reinterpret_cast<tg::PtrWord>(record)), 10);
    EXPECT_EQ(f.Q(DQ_SET_LABEL_SIZE, (832u << 16) | 400u), 0);
    EXPECT_EQ(f.QText(DQ_SET_OPTIONS, "SRP770"), 0);
    EXPECT_EQ(f.QText(DQ_SET_PRINTER_NAME, "Samsung"), 0);
    std::uint8_t block[209] = {};
    EXPECT_EQ(f.Q(DQ_SET_FIELD, reinterpret_cast<tg::PtrWord>(block)), 1);
    std::uint8_t job[92] = {};
    EXPECT_EQ(f.Q(DQ_SET_JOB, reinterpret_cast<tg::PtrWord>(job)), 0);
    EXPECT_EQ(f.QText(DQ_SET_EXTRA_FILE, ""), 0);
    EXPECT_EQ(f.Q(DQ_CHECK_DIGIT_FLAG, 1), 1);
    EXPECT_EQ(f.Q(DQ_SET_MEDIA_TRACKING, 1), 1);
    EXPECT_EQ(f.Q(DQ_FIELD_VARIABLE), 1);
    EXPECT_EQ(f.QText(DQ_ADDON_TEXT, "12"), 1);
    EXPECT_EQ(f.QText(DQ_FIELD_MASK, "__"), 0);
    const char face[] = "Arial\0\x05";
    EXPECT_EQ(f.Q(DQ_DOWNLOAD_FONT, reinterpret_cast<tg::PtrWord>(face)), 0);
    EXPECT_EQ(f.Q(DQ_SET_BITMAP_PALETTE), 0);
    EXPECT_EQ(f.QText(DQ_SET_FIELD_NAME, "NAME"), 1);
    EXPECT_EQ(f.Q(DQ_SET_CODE_PAGE, 0x105), 0);
    std::int32_t on = 1;
    EXPECT_EQ(f.Q(DQ_FULL_SETUP_FLAG, reinterpret_cast<tg::PtrWord>(&on)), 1);
    EXPECT_EQ(f.Q(DQ_SET_GAP_LENGTH, 25), 1);
    EXPECT_EQ(f.Q(DQ_SET_SERVICE_CALLBACK, reinterpret_cast<tg::PtrWord>(&pelo_test::FakeService)), 0);
    EXPECT_EQ(f.Q(DQ_INSTALL_EDIT_MENU), 0);
    EXPECT_EQ(f.Q(DQ_INSTALL_PRINT_MENU), 0);
    EXPECT_EQ(f.Q(DQ_MENU_COMMAND), 0);
    EXPECT_EQ(f.Q(DQ_ADJUST_FONT_MENU), 1);
    EXPECT_EQ(f.Q(DQ_ADJUST_BARCODE_MENU), 0);
    EXPECT_EQ(f.Q(DQ_ADJUST_BARCODE_DIALOG), 0);
    EXPECT_EQ(f.Q(DQ_DISABLE_MENU_ITEMS), 0);
    EXPECT_EQ(f.Q(DQ_FILL_MEDIA_TYPES), 1);
    EXPECT_EQ(f.Q(DQ_FILL_SENSOR_TYPES), 1);
    EXPECT_EQ(f.Q(DQ_THIRD_ENTRY_SELECTED), 0);

    // The code page of query 129 reaches the CS line; query 37 takes the
    // template mode of query 133.
    EXPECT_EQ(f.QText(DQ_SET_EXTRA_FILE, ""), 0);
    EXPECT_TRUE(f.drv.templateMode());
    f.Start(1);
    EXPECT_NE(f.Take().find("CS0,0\r\n"), std::string::npos);  // StartPrintLabel's code page wins
    f.drv.EndPrintLabel(0);
    f.Q(DQ_SET_CODE_PAGE, 7);
    f.QText(DQ_SET_EXTRA_FILE, "");
    f.drv.StartPrintLabel("LPT1", "x", 1, 100, 200, 3, 0, 0, 0);
    EXPECT_NE(f.Take().find("SW200\r\nSL100,20,G\r\nSM0,0\r\nSOT\r\nCS3,0\r\n"), std::string::npos);
}

TEST(PeloQueries, ModelListForThePortConfigurationProgram) {
    Fixture f("");
    const char* const* list = nullptr;
    EXPECT_EQ(f.Q(DQ_MODEL_TABLE, reinterpret_cast<tg::PtrWord>(&list)), 1);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> words;
    for (; **list; ++list) words.push_back(*list);
    EXPECT_EQ(words, (std::vector<std::string>{"__SRP770", "__SRP770II", "__SRP770IIC", "__SRP780", "__SRP780C",
                                               "FLASH", "DB", "SB", "ct0", "ct1", "ct2", "ct3", "ct4", "ct5",
                                               "ct6", "ct7", "ct8", "ct10", "ct11", "ct12", "ct13", "ct14",
                                               "ct15"}));
}

TEST(PeloQueries, ComboBoxesAreEmptiedBeforeTheyAreFilled) {
    auto items = [](HWND combo) {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    };
    HWND combo = CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    const tg::PtrWord value = reinterpret_cast<tg::PtrWord>(combo);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale"));

    Fixture f("SRP780C");
    EXPECT_EQ(f.Q(DQ_FILL_SENSOR_TYPES, value), 1);
    EXPECT_EQ(f.Q(DQ_FILL_SENSOR_TYPES, value), 1);
    EXPECT_EQ(items(combo), (std::vector<std::string>{" ", "Gap", "Black Mark"}));
    EXPECT_EQ(f.Q(DQ_FILL_MEDIA_TYPES, value), 1);
    EXPECT_EQ(f.Q(DQ_FILL_MEDIA_TYPES, value), 1);
    EXPECT_EQ(items(combo), (std::vector<std::string>{" ", "Thermal Transfer", "Direct Thermal"}));
    SendMessageA(combo, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(f.Q(DQ_THIRD_ENTRY_SELECTED, value), 1);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(f.Q(DQ_THIRD_ENTRY_SELECTED, value), 0);

    // A model without media types leaves the box empty; texts of the
    // driver's language come first.
    Fixture g("SRP770");
    EXPECT_EQ(g.Q(DQ_FILL_MEDIA_TYPES, value), 1);
    EXPECT_TRUE(items(combo).empty());
    g.screen.texts = {{SRP_TX_GAP + 3000, "Lücke"}, {SRP_TX_BLACK_MARK, "Mark"}};
    pelo_test::Service().language = "DEU.LAN";
    g.Q(DQ_INSTALL_EDIT_MENU);
    EXPECT_EQ(g.drv.language(), 2);
    g.Q(DQ_FILL_SENSOR_TYPES, value);
    EXPECT_EQ(items(combo), (std::vector<std::string>{" ", "Lücke", "Mark"}));
    DestroyWindow(combo);
}

TEST(PeloQueries, MenusAreGreyedAndEnabled) {
    HMENU menu = CreatePopupMenu();
    for (UINT id : {105u, 110u, 113u, 122u, 123u, 301u, 309u, 310u, 340u, 4096u, 4098u, 4100u, 4104u, 4352u,
                    4354u})
        AppendMenuA(menu, MF_STRING, id, "item");
    auto greyed = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    auto checked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    Fixture f("SRP770");

    EXPECT_EQ(f.Q(DQ_DISABLE_MENU_ITEMS, reinterpret_cast<tg::PtrWord>(menu)), 0);
    EXPECT_TRUE(greyed(105));
    EXPECT_TRUE(greyed(122));
    EXPECT_FALSE(greyed(110));
    EXPECT_FALSE(greyed(113));
    EXPECT_FALSE(greyed(123));

    std::int32_t pair[2] = {static_cast<std::int32_t>(tg::HandleToSlot(menu)), 103};
    const tg::PtrWord pv = reinterpret_cast<tg::PtrWord>(pair);
    EXPECT_EQ(f.Q(DQ_ADJUST_BARCODE_MENU, pv), 0);
    EXPECT_FALSE(greyed(301));
    EXPECT_FALSE(greyed(309));
    EXPECT_TRUE(greyed(310));
    EXPECT_TRUE(greyed(340));
    pair[1] = 110;
    f.Q(DQ_ADJUST_BARCODE_MENU, pv);
    EXPECT_TRUE(greyed(301));
    EXPECT_TRUE(greyed(309));

    pair[1] = 104;  // a bold printer font
    f.CounterMarks("^", 1);
    EXPECT_EQ(f.Q(DQ_ADJUST_FONT_MENU, pv), 1);
    EXPECT_TRUE(greyed(4096));
    EXPECT_TRUE(greyed(4098));
    EXPECT_FALSE(checked(4096));
    EXPECT_TRUE(checked(4098));
    for (UINT id : {4100u, 4104u, 4352u, 4354u}) EXPECT_TRUE(greyed(id)) << id;
    pair[1] = 102;
    f.Q(DQ_ADJUST_FONT_MENU, pv);
    EXPECT_FALSE(greyed(4096));
    EXPECT_FALSE(greyed(4098));
    // The counter mark went with query 44: the next text is fixed.
    f.TemplateMode(true);
    f.Start(1);
    f.Text(1, 1, "7");
    EXPECT_FALSE(f.drv.fields().back().counter);
    f.drv.EndPrintLabel(0);
    DestroyMenu(menu);
}

TEST(PeloQueries, BarcodeDialogLosesControl1603AndItsMenuItem) {
    HWND dialog = CreateWindowA("STATIC", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, 120, "item");
    SetMenu(dialog, menu);
    HWND control = CreateWindowA("BUTTON", "x", WS_CHILD, 0, 0, 10, 10, dialog, reinterpret_cast<HMENU>(1603),
                                 nullptr, nullptr);
    Fixture f("SRP770");
    EXPECT_EQ(f.Q(DQ_ADJUST_BARCODE_DIALOG, reinterpret_cast<tg::PtrWord>(dialog)), 0);
    EXPECT_FALSE(IsWindowEnabled(control));
    EXPECT_TRUE(GetMenuState(menu, 120, MF_BYCOMMAND) & MF_GRAYED);
    DestroyWindow(dialog);
}

TEST(PeloQueries, DriverInfoReadsTheLanguageFirst) {
    Fixture f("SRP770");
    pelo_test::Service().language = "kor.lan";
    EXPECT_EQ(f.Q(DQ_DRIVER_INFO_DIALOG), 1);
    EXPECT_EQ(f.screen.infoShown, 1);
    EXPECT_EQ(f.screen.infoLanguage, 5);
    struct Case {
        const char* file;
        int language;
    } cases[] = {{"ENG", 0}, {"fra", 1}, {"DE", 2}, {"spa", 3}, {"ITA", 4}, {"KOR", 5}, {"jap", 6}, {"NLD", 0}, {"", 0}};
    for (const Case& c : cases) {
        pelo_test::Service().language = c.file;
        f.Q(DQ_MENU_COMMAND);
        EXPECT_EQ(f.drv.language(), c.language) << c.file;
    }
    pelo_test::Service().language = "ITA";
    f.Q(DQ_INSTALL_PRINT_MENU);
    f.screen.texts = {{SRP_TX_OK + 1000, "Bene"}};
    EXPECT_EQ(f.drv.TextOf(SRP_TX_OK), "Bene");
    EXPECT_EQ(f.drv.TextOf(SRP_TX_GAP), "Gap");
}
