// What the operator sees decodes: a label of linear barcodes and symbols at
// each quarter turn, painted by the label view through the view's bitmaps,
// rendered whole and field by field into bitmaps, and read back by an
// outside decoder; and the print-mode view with its focused entry.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"
#include "oracle.h"
#include "pixels.h"
#include "tg_app_state.h"
#include "tg_barcode_render.h"
#include "tg_common.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_view.h"
#include "tg_view_art.h"

namespace {

constexpr int kLabelSide = 1400;  // label units; the pictures are made one unit a pixel
constexpr int kCropMargin = 30;

struct Field {
    const char* name;
    int kind;
    int type;  // barcode type code
    std::string data;
    const char* format;
    std::string text;
    bool uprightOnly;
};

const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        {"code39", tg::kKindBarcode, tg::kBarCode39, "TAGMARO-39", "Code39", "TAGMARO-39", false},
        {"code128", tg::kKindBarcode, tg::kBarCode128, "Tagmaro 128", "Code128", "Tagmaro 128", false},
        {"gs1", tg::kKindBarcode, tg::kBarEan128, "0100614141000036", "Code128", "0100614141000036", false},
        {"ean13", tg::kKindBarcode, tg::kBarEan13, "4006381333931", "EAN-13", "4006381333931", false},
        {"itf", tg::kKindBarcode, tg::kBarItf14, "00012345600012", "ITF", "00012345600012", false},
        {"qr", tg::kKindQrCode, 0, "Tagmaro QR view", "QRCode", "Tagmaro QR view", false},
        {"dm", tg::kKindDataMatrix, 0, "Tagmaro DM view", "DataMatrix", "Tagmaro DM view", false},
        {"maxi", tg::kKindMaxiCode, 0, "Tagmaro MaxiCode", "MaxiCode", "Tagmaro MaxiCode", true},
    };
    return fields;
}

// Where the i-th field lies on the label at a rotation.
RECT Place(std::size_t i, int rotation) {
    const bool across = rotation & 1;
    if (i < 5) {  // linear barcodes: 560 along, 180 across
        const int slot = static_cast<int>(i);
        if (!across) return RECT{40 + (slot % 2) * 660, 40 + (slot / 2) * 260, 600 + (slot % 2) * 660, 220 + (slot / 2) * 260};
        return RECT{40 + slot * 260, 40, 220 + slot * 260, 600};
    }
    const int slot = static_cast<int>(i) - 5;  // symbols: 340 square, side by side
    const int top = across ? 720 : 820;
    return RECT{40 + slot * 420, top, 380 + slot * 420, top + 340};
}

std::uint32_t TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return tg::KeyFromGlobal(block);
}

tg::KindData KindOf(const Field& f) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, f.name, std::strlen(f.name));
    switch (f.kind) {
    case tg::kKindBarcode:
        kd.barcode.barType = static_cast<std::uint16_t>(f.type);
        std::strcpy(kd.barcode.value, f.data.c_str());
        kd.barcode.marker = ' ';
        kd.barcode.barHeight = 150;
        kd.barcode.moduleWidth = 303;
        kd.barcode.ratio = 200;
        kd.barcode.asBitmap = 1;
        break;
    case tg::kKindQrCode:
        kd.qr.marker = ' ';
        kd.qr.moduleSize = 8;
        kd.qr.model = 1;
        kd.qr.ecLevel = 1;
        break;
    case tg::kKindDataMatrix:
        kd.dataMatrix.marker = ' ';
        kd.dataMatrix.moduleWidth = kd.dataMatrix.moduleHeight = 8;
        kd.dataMatrix.eccIndex = 13;
        break;
    default:
        kd.maxi.primary = 1;
        kd.maxi.symbolNumber = 1;
        kd.maxi.symbolCount = 1;
        kd.maxi.mode = 2;
        std::strcpy(kd.maxi.postalCode, "152382802");
        kd.maxi.country = 840;
        kd.maxi.serviceClass = 1;
        break;
    }
    return kd;
}

// A left-aligned text in the Windows font, height in label units.
tg::TextKindData WindowsFontText(const char* value, int height) {
    tg::TextKindData t{};
    std::strcpy(t.value, value);
    t.marker = ' ';
    t.alignment = 1561;
    t.style = 0x1000;
    t.widthSize = 0x4000;
    t.heightSize = static_cast<std::uint16_t>(0x4000 | height);
    t.driverSizeCode = 400;
    return t;
}

// An open label in the model, painted by the view with the view's bitmaps
// (the encoders are loaded for the whole program by the symbol tests).
class OpenLabel : public ::testing::Test {
protected:
    void SetUp() override {
        tgview::SetFieldArtPainter(&art_);
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
        tg::NewLabel();
        tg::Doc().labelOpen = true;
        tg::Model().settings.width = tg::Doc().setup.width = kLabelSide;
        tg::Model().settings.height = tg::Doc().setup.height = kLabelSide;
        tg::App().mode = tg::kModeEdit;
        tg::App().viewRect = tg::Rect32{0, 0, kLabelSide, kLabelSide};
    }
    void TearDown() override {
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
        tgview::SetFieldArtPainter(nullptr);
    }
    // The fields at a rotation; the index of each in the table.
    std::vector<std::size_t> AddFields(int rotation) {
        std::vector<std::size_t> added;
        for (std::size_t i = 0; i < Fields().size(); ++i) {
            const Field& f = Fields()[i];
            if (f.uprightOnly && rotation) continue;
            const RECT r = Place(i, rotation);
            tg::KindData kd = KindOf(f);
            const std::uint32_t data = f.kind == tg::kKindBarcode ? 0 : TextBlock(f.data);
            tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(f.kind),
                         static_cast<std::int16_t>(rotation), data, 0, 0);
            added.push_back(i);
        }
        return added;
    }
    tg::BitmapFieldArt art_;
};

void ExpectDecodes(const tgtest::Pixels& p, const Field& f, const std::string& name) {
    const std::string path = tgtest::TempDir("view_art") + "\\" + name + ".bmp";
    ASSERT_TRUE(tgtest::SaveFramed(p, 20, path));
    const auto found = tgtest::ZXingRead(path);
    ASSERT_EQ(found.size(), 1u) << name;
    EXPECT_EQ(found[0].format, f.format) << name;
    EXPECT_NE(found[0].text.find(f.text), std::string::npos) << name << ": " << found[0].text;
}

tgtest::Pixels Crop(const tgtest::Pixels& p, RECT r) {
    InflateRect(&r, kCropMargin, kCropMargin);
    tgtest::Pixels out;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.rgb.push_back(x >= 0 && y >= 0 && x < p.width && y < p.height ? p.Rgb(x, y) : 0xFFFFFF);
    return out;
}

class Turned : public OpenLabel, public ::testing::WithParamInterface<int> {};

TEST_P(Turned, TheLabelAndEachFieldRenderedDecode) {
    const int rotation = GetParam();
    const std::vector<std::size_t> added = AddFields(rotation);
    HDC screen = GetDC(nullptr);
    HBITMAP label = tgview::RenderLabelToBitmap(nullptr, screen, RECT{0, 0, kLabelSide, kLabelSide}, 1);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(label, nullptr);
    const tgtest::Pixels whole = tgtest::ReadPixels(label);
    DeleteObject(label);
    ASSERT_EQ(whole.width, kLabelSide);
    for (std::size_t n = 0; n < added.size(); ++n) {
        const Field& f = Fields()[added[n]];
        const std::string name = std::string(f.name) + "_r" + std::to_string(rotation);
        ExpectDecodes(Crop(whole, Place(added[n], rotation)), f, "label_" + name);
        const RECT r = Place(added[n], rotation);
        HBITMAP one = tgview::RenderFieldToBitmap(static_cast<int>(n), RECT{0, 0, r.right - r.left, r.bottom - r.top},
                                                  RGB(255, 255, 255));
        ASSERT_NE(one, nullptr) << name;
        ExpectDecodes(tgtest::ReadPixels(one), f, "field_" + name);
        DeleteObject(one);
    }
}
INSTANTIATE_TEST_SUITE_P(Quarters, Turned, ::testing::Values(0, 1, 2, 3));

TEST_F(OpenLabel, APrintModeViewInvertsTheFocusedEntryInTheSecondPass) {
    // A box drawn in the first pass (preprinted) and a plain one after it.
    tg::KindData box{};
    box.raw[23 - 8] = 10;
    box.raw[32 - 8] = 0x01;  // preprinted
    tg::AddField(100, 100, 300, 300, &box, tg::kKindRectangle, 0, 0, 0, 0);
    tg::KindData plain{};
    plain.raw[23 - 8] = 10;
    tg::AddField(400, 100, 600, 300, &plain, tg::kKindRectangle, 0, 0, 0, 0);
    tg::App().mode = tg::kModePrint;
    auto paint = [&](int focused) {
        tg::SetFocusedEntryField(focused);
        tgviewtest::Canvas c(kLabelSide, kLabelSide);
        tgview::SetLabelMapping(c.dc(), tgview::kViewFit);
        EXPECT_EQ(tg::PaintPrintModeView(c.dc()), 1);
        return c.Pixels();
    };
    const tgtest::Pixels none = paint(-1), first = paint(0);
    tg::SetFocusedEntryField(-1);
    // The frame is drawn, the inside left as it was; focused, the inside is dark.
    const int fx = MulDiv(105, none.width, kLabelSide), cx = MulDiv(200, none.width, kLabelSide);
    EXPECT_TRUE(none.At(fx, cx));
    EXPECT_FALSE(none.At(cx, cx));
    EXPECT_TRUE(first.At(cx, cx));
    EXPECT_FALSE(first.At(fx, cx));
    const int other = MulDiv(500, none.width, kLabelSide);
    EXPECT_FALSE(first.At(other, cx));
    // No field ever: nothing drawn.
    tg::ResetModel();
    tgviewtest::Canvas c(10, 10);
    EXPECT_EQ(tg::PaintPrintModeView(c.dc()), 0);
}

TEST_F(OpenLabel, APrintModeViewOfALabelOfNoSizeHandsGdiNoneOfItsFarOffTexts) {
    // Fitted to the view, one label unit is hundreds of pixels: the texts lie far off.
    tg::Model().settings.width = tg::Doc().setup.width = 0;
    tg::Model().settings.height = tg::Doc().setup.height = 0;
    for (int top : {50, 200, 350}) {
        tg::KindData kd{};
        kd.text = WindowsFontText("L2026", 100);
        std::memcpy(kd.common.name, "T", 1);
        tg::AddField(50, top, 400, top + 100, &kd, tg::kKindText, 0, 0, 0, 0);
    }
    tg::App().mode = tg::kModePrint;
    tgviewtest::Canvas c(800, 600);
    tg::App().viewRect = tg::Rect32{0, 0, 800, 600};
    tgview::TextRuns() = tgview::TextRunCounts{};
    tgview::SetLabelMapping(c.dc(), tgview::kViewFit);
    EXPECT_EQ(tg::PaintPrintModeView(c.dc()), 1);
    EXPECT_EQ(tgview::TextRuns().drawn, 0);
    EXPECT_EQ(tgview::TextRuns().offView, 3);
}

TEST_F(OpenLabel, ATextBitmapHoldsTheTextDrawnByTheView) {
    tg::ViewTextBitmapPainter painter;
    tg::SetTextBitmapPainter(&painter);
    tg::FieldRecord rec{};
    rec.inUse = 1;
    rec.kind = tg::kKindText;
    rec.kd.text = WindowsFontText("TAGMARO", 80);
    rec.right = 600;
    rec.bottom = 100;
    RECT rect{0, 0, 600, 100};
    HBITMAP b = tg::RenderTextFieldBitmap(rec, rec.kd, &rect, "TAGMARO", 0, "");
    tg::SetTextBitmapPainter(nullptr);
    ASSERT_NE(b, nullptr);
    const tgtest::Pixels p = tgtest::ReadPixels(b);
    DeleteObject(b);
    int dark = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) dark += p.At(x, y);
    EXPECT_GT(dark, 100);
    EXPECT_EQ(rec.right, 600);  // the record as it was
}

}  // namespace
