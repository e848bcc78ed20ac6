// The text bitmap's mapping and placement, the add-on lookup on a real field
// table and the colour-separation colour from a driver's colour table.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tg_barcode_render.h"
#include "tg_field_record.h"
#include "tg_model.h"
#include "tg_text_bitmap.h"
#include "tg_view_driver.h"
#include "tg_view_bitmaps_no_program.h"

namespace {

class RecordingDriver : public tg::NoViewDriver {
public:
    int Query(tg::PtrWord value, int code) override {
        if (code == DQ_COLOR_TABLE && value) {
            *reinterpret_cast<tg::PtrWord*>(value) = reinterpret_cast<tg::PtrWord>(table);
            return 3;
        }
        return 0;
    }
    // black, white, red
    std::uint8_t table[9] = {0, 0, 0, 255, 255, 255, 255, 0, 0};
};

struct DriverScope {
    explicit DriverScope(tg::ViewDriver* d) { tg::SetViewDriver(d); }
    ~DriverScope() { tg::SetViewDriver(nullptr); }
};

TEST(SeparationColorRgb, TheWhiteEntryIsBlackAnyOtherWhite) {
    RecordingDriver driver;
    DriverScope scope(&driver);
    EXPECT_EQ(tg::FindWhiteColorIndex(), 1);
    EXPECT_EQ(tg::SeparationColorRgb(1), RGB(0, 0, 0));
    EXPECT_EQ(tg::SeparationColorRgb(0), RGB(255, 255, 255));
    EXPECT_EQ(tg::SeparationColorRgb(2), RGB(255, 255, 255));
    // The table entries themselves: fewer than 16 colours still give theirs.
    EXPECT_EQ(tg::GetColorRgb(2), RGB(255, 0, 0));
    EXPECT_EQ(tg::GetColorRgb(9), RGB(0, 0, 0));
}

// A driver whose colour table is the given entries of red, green, blue.
class TableDriver : public tg::NoViewDriver {
public:
    explicit TableDriver(std::vector<std::uint8_t> rgb) : rgb_(std::move(rgb)) {}
    int Query(tg::PtrWord value, int code) override {
        if (code != DQ_COLOR_TABLE || !value) return 0;
        *reinterpret_cast<tg::PtrWord*>(value) = rgb_.empty() ? 0 : reinterpret_cast<tg::PtrWord>(rgb_.data());
        return static_cast<int>(rgb_.size() / 3);
    }

private:
    std::vector<std::uint8_t> rgb_;
};

std::vector<std::uint8_t> Greys(int count, int whiteAt) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t v = i == whiteAt ? 255 : static_cast<std::uint8_t>(10 * (i + 1));
        rgb.insert(rgb.end(), {v, v, v});
    }
    return rgb;
}

TEST(DriverColours, IndexesReadTheBoundDriversTable) {
    const struct {
        int colours, whiteAt, index;
        COLORREF drawn;
        int white;
    } cases[] = {
        {0, -1, 3, GetSysColor(COLOR_WINDOWTEXT), 0},  // monochrome: the window text colour
        {16, 7, 20, RGB(10, 10, 10), 7},               // beyond the table: entry 0
        {16, -1, 5, RGB(60, 60, 60), 0},               // no white: 0
        {16, 0, 0, RGB(255, 255, 255), 0},
    };
    for (const auto& c : cases) {
        TableDriver driver(Greys(c.colours, c.whiteAt));
        DriverScope scope(&driver);
        EXPECT_EQ(tg::GetColorRgb(c.index), c.drawn) << c.colours << " colours, index " << c.index;
        EXPECT_EQ(tg::FindWhiteColorIndex(), c.white) << c.colours << " colours, white at " << c.whiteAt;
    }
}

TEST(SetAnisotropicMapping, WidthsCarryTheExtraUnitHeightsDoNot) {
    HDC dc = CreateCompatibleDC(nullptr);
    const int previous = tg::SetAnisotropicMapping(dc, RECT{100, 50, 199, 250}, RECT{0, 0, 49, 100}, 10, 20);
    EXPECT_EQ(previous, MM_TEXT);
    SIZE we{}, ve{};
    POINT wo{}, vo{};
    GetWindowExtEx(dc, &we);
    GetViewportExtEx(dc, &ve);
    GetWindowOrgEx(dc, &wo);
    GetViewportOrgEx(dc, &vo);
    EXPECT_EQ(we.cx, 100);
    EXPECT_EQ(we.cy, 200);
    EXPECT_EQ(ve.cx, 50);
    EXPECT_EQ(ve.cy, 100);
    EXPECT_EQ(wo.x, 100);
    EXPECT_EQ(wo.y, 50);
    EXPECT_EQ(vo.x, 10);
    EXPECT_EQ(vo.y, 20);
    DeleteDC(dc);
}

tg::FieldRecord WindowsText(std::uint16_t alignment, RECT r) {
    tg::FieldRecord rec{};
    rec.inUse = 1;
    rec.kind = tg::kKindText;
    std::memcpy(rec.kd.common.name, "T", 1);
    rec.kd.text.alignment = alignment;
    rec.kd.text.style = 0x1000;
    rec.kd.text.fontNumber = 0;
    rec.kd.text.widthSize = 0x4000 | 20;
    rec.kd.text.heightSize = 0x4000 | 40;
    rec.kd.text.driverSizeCode = 400;
    rec.left = r.left;
    rec.top = r.top;
    rec.right = r.right;
    rec.bottom = r.bottom;
    return rec;
}

TEST(RenderTextFieldBitmap, ARightAlignedTextSitsAtTheFieldsRightEndAtItsNaturalWidth) {
    tg::FieldRecord rec = WindowsText(tg::kTextAlignRight, RECT{0, 0, 2000, 60});
    RECT rect{0, 0, 2000, 60};
    HBITMAP b = tg::RenderTextFieldBitmap(rec, rec.kd, &rect, "ABC", 0, "");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rect.right, 2000);
    EXPECT_GT(rect.left, 1000);  // far narrower than the field
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    EXPECT_GE(bm.bmWidth, rect.right - rect.left + 1);
    DeleteObject(b);
    // The record is given back as it was.
    EXPECT_EQ(rec.kd.text.alignment, tg::kTextAlignRight);
    EXPECT_EQ(rec.right, 2000);
    EXPECT_EQ(rec.kd.text.widthSize, 0x4000 | 20);
}

TEST(RenderTextFieldBitmap, AnOversizedFieldGivesNoBitmap) {
    tg::FieldRecord rec = WindowsText(tg::kTextAlignLeft, RECT{0, 0, 100000, 100000});
    RECT rect{0, 0, 100000, 100000};
    EXPECT_EQ(tg::RenderTextFieldBitmap(rec, rec.kd, &rect, "ABC", 0, ""), nullptr);
}

}  // namespace
