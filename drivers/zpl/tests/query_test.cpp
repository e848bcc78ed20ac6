// Kormin's answers on the query channel.
#include <gtest/gtest.h>

#include <cstring>

#include "memory_port.h"
#include "oracle.h"
#include "zpl_driver.h"

namespace {

struct Q {
    std::shared_ptr<kormin_test::Sink> sink = std::make_shared<kormin_test::Sink>();
    kormin::Driver drv;
    explicit Q(const char* options, const char* module = "LKORMIN")
        : drv(kormin_test::MemoryFactory(sink), module) {
        drv.Query(reinterpret_cast<tg::PtrWord>(options), DQ_SET_OPTIONS);
    }
    std::intptr_t operator()(int code, tg::PtrWord value = 0) { return drv.Query(value, code); }
};

}  // namespace

TEST(KorminQueries, NamesCapsAndRanges) {
    Q abc("140", "ABC");
    char name[64] = {};
    EXPECT_EQ(abc(DQ_DRIVER_NAME, reinterpret_cast<tg::PtrWord>(name)), 3);
    EXPECT_STREQ(name, "ABC");

    Q plain("140");
    EXPECT_EQ(plain(DQ_CAPABILITIES), 0x1C2E | 0x40);
    EXPECT_EQ(plain(DQ_DENSITY_RANGE), 0);  // plain ZPL has no density choice
    EXPECT_EQ(plain(DQ_SPEED_RANGE), 4 * 256 + 1);
    EXPECT_EQ(plain(DQ_SET_ORIENTATION, 1), 0);             // no inverted printing on plain ZPL
    EXPECT_EQ(plain(DQ_CAPABILITIES2), 0x10008);

    Q zpl2("140XI CL");
    EXPECT_EQ(zpl2(DQ_CAPABILITIES), 0x1DAE | 0x40);
    EXPECT_EQ(zpl2(DQ_DENSITY_RANGE), 61 * 256 + 1);
    EXPECT_EQ(zpl2(DQ_CAPABILITIES2), 0x10018);
    EXPECT_EQ(zpl2(DQ_SET_ORIENTATION, 1), 1);
    EXPECT_EQ(zpl2(DQ_ZPL2_TEST), 2);
    EXPECT_EQ(zpl2(DQ_PRINT_MODE_COUNT), 5);
    EXPECT_EQ(zpl2(DQ_DEFAULT_FONT), 109);

    Q cpl("L6020");
    EXPECT_EQ(cpl(DQ_CAPABILITIES) & 0x40, 0);
    Q old("130");
    EXPECT_EQ(old(DQ_DEFAULT_FONT), 103);
    EXPECT_EQ(old(DQ_CHECK_ROTATION, 1), 0);
    EXPECT_EQ(old(DQ_CHECK_ROTATION, 2), -2);
}

TEST(KorminQueries, TableOfFixedAnswers) {
    Q q("140XI");
    struct Row {
        int code;
        tg::PtrWord value;
        std::intptr_t answer;
    };
    const Row rows[] = {
        {DQ_IS_DOUBLE_BYTE_FONT, 104, 1}, {DQ_IS_DOUBLE_BYTE_FONT, 102, 0}, {DQ_IS_SCALABLE_FONT, 109, 1},
        {DQ_MAX_VARIABLE_LENGTH, 0, 12},  {DQ_CAPABILITY_PROBE, 0, 1},   {DQ_TEXT_FILTER, 0, 1},   {DQ_KEEPS_BITMAPS, 0, 1},  {DQ_NO_INTERSPACING, 0, 1},
        {DQ_IS_UPPERCASE_FONT, 101, 1},   {DQ_IS_UPPERCASE_FONT, 100, 0},           {DQ_DEFAULT_COUNTER_BARCODE, 0, 108},
        {DQ_IS_FIXED_FONT, 109, 0},  {DQ_IS_FIXED_FONT, 100, 1},      {DQ_SENSOR_MAX, 0, 2},   {DQ_PASS_COUNT, 0, 2},  {DQ_NATIVE_PDF417, 0, 1}, {DQ_GET_ALARM, 0, -1},
        {DQ_PRINTER_REQUEST, 3, 0},   {DQ_INIT, 0, 1},       {DQ_HAS_DEFAULT_PRINT_MODE, 0, 0},  {DQ_DEFAULT_PRINT_MODE, 0, 0},  {DQ_COLOR_BITMAPS, 0, 0}, {9999, 0, 0},
        {DQ_NEXT_PASS, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(q(r.code, r.value), r.answer);
    }
    Q s105("105S BW");
    EXPECT_EQ(s105(DQ_HAS_DEFAULT_PRINT_MODE), 1);
    EXPECT_EQ(s105(DQ_DEFAULT_PRINT_MODE), 2);
    EXPECT_EQ(s105(DQ_COLOR_BITMAPS), 1);
}

TEST(KorminQueries, LeftOriginBuffersAndModelList) {
    Q r402("R402");
    EXPECT_EQ(r402(DQ_LEFT_ORIGIN, 800), 8);  // (832 - 800) / 2 - 8
    Q lj("140 LJ");
    EXPECT_EQ(lj(DQ_LEFT_ORIGIN, 1000), 24);
    EXPECT_EQ(lj(DQ_LEFT_ORIGIN, 2000), 0);  // never negative
    Q plain("140XI");
    EXPECT_EQ(plain(DQ_LEFT_ORIGIN, 800), 0);

    char buf[8] = "xxxxxxx";
    EXPECT_EQ(plain(DQ_FILL_BUFFER_DIGITS, reinterpret_cast<tg::PtrWord>(buf)), 1);
    EXPECT_EQ(buf[0], '0');
    EXPECT_EQ(buf[6], '3');

    const char* const* list = nullptr;
    EXPECT_EQ(plain(DQ_MODEL_TABLE, reinterpret_cast<tg::PtrWord>(&list)), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "__90");

    HWND combo = CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(plain(DQ_FILL_PRINT_MODES, reinterpret_cast<tg::PtrWord>(combo)), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 6);
    DestroyWindow(combo);
}

TEST(KorminQueries, DownloadFontNeedsTrueTypeAndAListedFace) {
    std::string dir = tgtest::TempDir("kormin_fonts") + "\\";
    std::string fontFile = dir + "ARIAL.TTF";
    {
        HANDLE h = CreateFileA(fontFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n;
        WriteFile(h, "FONTDATA", 8, &n, nullptr);
        CloseHandle(h);
    }
    std::string ini;
    for (int i = 1; i <= 18; ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "FONT%d=%s BOLD FACE%d\r\n", i, fontFile.c_str(), i);
        ini += line;
    }
    {
        std::string all = "[TTFONTS]\r\n" + ini;
        HANDLE h = CreateFileA((dir + "ZEBRA.INI").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n;
        WriteFile(h, all.data(), static_cast<DWORD>(all.size()), &n, nullptr);
        CloseHandle(h);
    }
    auto sink = std::make_shared<kormin_test::Sink>();
    kormin::Driver drv(kormin_test::MemoryFactory(sink), "LKORMIN", dir);
    drv.SetDesktop(kormin_test::NoWaits());
    auto query = [&](const char* face, int style) {
        char buf[64] = {};
        std::strcpy(buf, face);
        size_t n = std::strlen(face);
        buf[n + 1] = 0;
        std::uint16_t st = static_cast<std::uint16_t>(style);
        std::memcpy(buf + n + 2, &st, 2);
        return drv.Query(reinterpret_cast<tg::PtrWord>(buf), DQ_DOWNLOAD_FONT);
    };
    drv.Query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    EXPECT_EQ(query("Face1", 0x1002), 0);  // without TT
    drv.Query(reinterpret_cast<tg::PtrWord>("140XI TT"), DQ_SET_OPTIONS);
    EXPECT_EQ(query("Face1", 0x1004), 0);  // listed bold only
    std::int32_t full = 1;
    drv.Query(reinterpret_cast<tg::PtrWord>(&full), DQ_FULL_SETUP_FLAG);
    drv.Query(0, DQ_SET_EXTRA_FILE);
    drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0);
    drv.Query(0, DQ_NEXT_PASS);
    for (int i = 1; i <= 18; ++i) {
        char face[16];
        std::snprintf(face, sizeof face, "face%d", i);
        SCOPED_TRACE(i);
        EXPECT_EQ(query(face, 0x1002), i <= 17 ? 1 : 0);  // the 18th is refused
        RECT r{0, 0, 50, 50};
        drv.Text(&r, "x", 0, 0x1002, 301, 351, 0, 0, 400, nullptr);
    }
    EXPECT_NE(sink->bytes.find("FONTDATA\r\n^XA^CWJ,R:ARIAL.FNT^FS^XZ\r\n"), std::string::npos) << sink->bytes;
    EXPECT_NE(sink->bytes.find("^CWZ,R:ARIAL.FNT"), std::string::npos);
}
