// The texts a sizing handle changed: new character sizes measured and
// fitted to the label, and centred or right-aligned texts widened to their
// text.
#include <string>

#include "editing_internal.h"
#include "tg_date_macros.h"
#include "tg_font_sizes.h"
#include "tg_kind_layout.h"
#include "tg_paragraphs.h"
#include "tg_model.h"
#include "tg_text_style.h"
#include "tg_view.h"
#include "view_internal.h"
#include "view_shell.h"

namespace tgview {

using namespace edit;

namespace {

// Measures the text in its font at real size on the view's context.
template <class Measured>
void OnRealSizeContext(Measured measured) {
    HWND w = shell::MainWindow();
    HDC dc = w ? GetDC(w) : CreateCompatibleDC(nullptr);
    if (!dc) return;
    {
        MeasureGuard guard;
        const int saved = SaveDC(dc);
        SetLabelMapping(dc, kViewRealSize);
        measured(dc);
        RestoreDC(dc, saved);
    }
    if (w) ReleaseDC(w, dc);
    else DeleteDC(dc);
}

std::string ShownValue(const tg::FieldRecord& r) {
    std::string value = tg::FieldSlotText(r.kd.text.value, sizeof r.kd.text.value);
    tg::ExpandDateCodes(value);
    return value;
}

SIZE MeasureText(HDC dc, const tg::FieldRecord& r, const std::string& value) {
    const std::string face = GetFieldFontName(r);
    SIZE size{};
    tg::MeasureStyledText(dc, r.kd.text.fontNumber, r.kd.text.widthSize, r.kd.text.heightSize, r.kd.text.style, &size,
                          value.c_str(), r.kd.text.driverSizeCode, r.rotation & 3, face.empty() ? nullptr : face.c_str());
    return size;
}

}  // namespace

void FitResizedTextSizes(tg::FieldRecord& record) {
    tg::FitDriverFontSizes(record.kd.text.fontNumber, &record.kd.text.widthSize, &record.kd.text.heightSize);
    const std::string value = ShownValue(record);
    const std::string face = GetFieldFontName(record);
    OnRealSizeContext([&](HDC dc) {
        SIZE size = MeasureText(dc, record, value);
        tg::FitTextToLabel(dc, &size, record.kd, record.rotation & 3, value.c_str(), face.empty() ? nullptr : face.c_str());
    });
}

void FitResizedMultiTextSizes(tg::FieldRecord& record) {
    tg::MultiTextKindData& t = record.kd.multi;
    tg::FitDriverFontSizes(t.fontNumber, &t.widthSize, &t.heightSize);
    const std::string text = tg::FieldTextBlock(record.longData);
    const std::string face = GetFieldFontName(record);
    const char* faceName = face.empty() ? nullptr : face.c_str();
    OnRealSizeContext([&](HDC dc) {
        SIZE size{};
        tg::MeasureMultiLineText(dc, t.fontNumber, t.widthSize, t.heightSize, t.style, &size, text.c_str(),
                                 t.driverSizeCode, tg::MultiTabStops(record.kd), record.rotation & 3, faceName);
        tg::FitMultiTextToLabel(dc, &size, record.kd, record.rotation & 3, text.c_str(), faceName);
    });
}

int GrowTextFieldToText(HWND view, int index, bool repaint) {
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    int grown = 0;
    RECT now{};
    if (t && index >= 0 && index < m.slotCount && t[index].inUse && t[index].kind == tg::kKindText &&
        t[index].kd.text.alignment != kAlignLeft) {
        tg::FieldRecord& r = t[index];
        const std::string value = ShownValue(r);
        SIZE size{};
        OnRealSizeContext([&](HDC dc) { size = MeasureText(dc, r, value); });
        const int rotation = r.rotation < 0 ? 0 : (r.rotation & 3);
        const bool turned = QuarterTurned(rotation);
        std::int32_t& start = turned ? r.top : r.left;
        std::int32_t& end = turned ? r.bottom : r.right;
        const int extent = end - start;
        const int length = size.cx;
        if (length > extent + 1) {
            if (r.kd.text.alignment == kAlignCentre) {
                const int centre = start + (extent + 1) / 2;
                start = centre - length / 2;
                end = centre + length / 2;
            } else {
                switch (rotation) {
                case 1: r.top = r.bottom - length; break;
                case 2: r.right = r.left + length; break;
                case 3: r.bottom = r.top + length; break;
                default: r.left = r.right - length; break;
                }
            }
            grown = 1;
            now = LabelRectOf(r);
        }
    }
    tg::FieldTableUnlock(m.table);
    if (grown && repaint) InvalidateFieldRect(view, now, false);
    return grown;
}

}  // namespace tgview
