#include "tg_view_art.h"

#include <algorithm>
#include <string>

#include "tg_app_state.h"
#include "tg_common.h"
#include "tg_driver_contract.h"
#include "tg_field_paint.h"
#include "tg_model.h"
#include "tg_view_driver.h"

namespace tg {

namespace {

int g_focusedEntry = -1;

constexpr int kPictureColourOffset = 119 - 8;
constexpr int kMapIsotropic = MM_ISOTROPIC;
constexpr int kMapAnisotropic = MM_ANISOTROPIC;
// Label units around the part to paint within which a field is still
// painted: what a painter draws just beside its rectangle.
constexpr int kPaintMargin = 20;

// The part of the label a window's paint needs, in label units; false for
// all of it (and for every picture made off the screen).
bool PaintArea(HDC hdc, RECT& area) {
    RECT box{};
    if (!WindowFromDC(hdc) || GetClipBox(hdc, &box) == ERROR) return false;
    area = RECT{std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
                std::max(box.top, box.bottom)};
    InflateRect(&area, kPaintMargin, kPaintMargin);
    return true;
}

// A field meets the area; a zero-sized one counts as one unit.
bool InArea(const FieldRecord& r, const RECT& area) {
    RECT f{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
    if (f.right == f.left) ++f.right;
    if (f.bottom == f.top) ++f.bottom;
    RECT meet{};
    return IntersectRect(&meet, &f, &area) != 0;
}

// The renderers keep their own copy of the view's colour and pass.
void FollowView(bool preprinted) {
    SetCurrentColorIndex(tgview::CurrentColorIndex());
    SetPreprintedPass(preprinted);
}

void PaintPicture(HDC hdc, FieldRecord& r) {
    HMETAFILE metafile = static_cast<HMETAFILE>(SlotToHandle(r.longData));
    if (!metafile) return;
    SetCurrentColorIndex(r.kd.raw[kPictureColourOffset]);
    SetTextColor(hdc, GetCurrentColorRgb());
    const int saved = SaveDC(hdc);
    IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
    RECT device{};
    const RECT field{r.left, r.top, r.right, r.bottom};
    tgview::LabelToDevice(&device, &field);
    const int mode = static_cast<int>(r.kd.picture.mapModeOrBitmap2);
    SetMapMode(hdc, mode ? mode : MM_TEXT);
    SetViewportOrgEx(hdc, device.left, device.top, nullptr);
    if (mode == kMapIsotropic || mode == kMapAnisotropic)
        SetViewportExtEx(hdc, device.right - device.left, device.bottom - device.top, nullptr);
    PlayMetaFile(hdc, metafile);
    RestoreDC(hdc, saved);
}

// A text at a free angle: its turned bitmap in the text's colour on white.
void PaintTurnedText(HDC hdc, FieldRecord& r) {
    HBITMAP turned = static_cast<HBITMAP>(SlotToHandle(r.cachedBitmap));
    if (!turned) return;
    const int saved = SaveDC(hdc);
    PaintBitmapField(hdc, turned, r.left, r.top, r.right, r.bottom, 0, nullptr, r.noPrint, 0, 0, 0);
    RestoreDC(hdc, saved);
}

void PaintOne(HDC hdc, FieldRecord& r, int index, bool printMode) {
    const RECT rect{r.left, r.top, r.right, r.bottom};
    switch (r.kind) {
    case kKindText:
    case kKindCounterText:
        if (IsFreeAngle(r.rotation)) {
            FollowView(tgview::IsCurrentFieldPreprinted());
            PaintTurnedText(hdc, r);
        } else {
            tgview::SelectTextColorTable(r.kd.text.fontNumber);
            const std::string value = FieldSlotText(r.kd.text.value, sizeof r.kd.text.value);
            tgview::PaintTextField(hdc, r, rect, value.c_str());
        }
        break;
    case kKindMultiText:
        tgview::SelectTextColorTable(r.kd.multi.fontNumber);
        tgview::PaintMultiTextField(hdc, r, rect);
        break;
    case kKindRectangle:
    case kKindLine:
    case kKindCircle:
        // Print mode keeps the colour table it has.
        if (!printMode) tgview::SelectShapeColorTable(tgview::FieldColourIndex(r));
        tgview::ArtPainter().PaintField(hdc, r, index, tgview::IsCurrentFieldPreprinted());
        break;
    case kKindBarcode:
    case kKindCounterBarcode:
        tgview::Driver().Query(reinterpret_cast<PtrWord>(&r.kd), DQ_SET_FIELD);
        tgview::ArtPainter().PaintField(hdc, r, index, tgview::IsCurrentFieldPreprinted());
        break;
    default:
        tgview::ArtPainter().PaintField(hdc, r, index, tgview::IsCurrentFieldPreprinted());
        break;
    }
}

}  // namespace

void BitmapFieldArt::PaintField(HDC hdc, FieldRecord& r, int index, bool preprinted) {
    FollowView(preprinted);
    switch (r.kind) {
    case kKindText:
    case kKindCounterText: PaintTurnedText(hdc, r); return;
    case kKindPicture: PaintPicture(hdc, r); return;
    case kKindBitmap: PaintBitmapFieldRecord(hdc, r); return;
    case kKindRectangle: PaintBoxField(hdc, r); return;
    case kKindLine: PaintLineField(hdc, r); return;
    case kKindCircle: PaintCircleField(hdc, r, false); return;
    case kKindMagstripe: {
        if (!GlobalFromKey(r.longData)) break;
        const bool on[3] = {r.kd.stripe.trackOn[0] != 0, r.kd.stripe.trackOn[1] != 0, r.kd.stripe.trackOn[2] != 0};
        DrawMagstripe(hdc, RECT{r.left, r.top, r.right, r.bottom}, on, r.kd.stripe.reserved137[0] != 0, r.noPrint != 0);
        return;
    }
    case kKindRfid:
        if (!GlobalFromKey(r.longData) || r.kd.rfid.doNotDisplay) break;
        DrawRfidField(hdc, RECT{r.left, r.top, r.right, r.bottom}, r.noPrint != 0);
        return;
    default:
        if (!PaintSymbolField(hdc, r)) tgview::FieldArtPainter::PaintField(hdc, r, index, preprinted);
        return;
    }
}

void BitmapFieldArt::BlitMirroredFieldBitmap(HDC hdc, const RECT& rect, HBITMAP bitmap, int disable,
                                             bool transparent, COLORREF background) {
    // The text painters chose the colour on the view's side.
    FollowView(tgview::IsCurrentFieldPreprinted());
    tg::BlitMirroredFieldBitmap(hdc, rect, bitmap, disable, transparent, background);
}

void ViewTextBitmapPainter::MapForRealSize(HDC dc) { tgview::SetLabelMapping(dc, tgview::kViewRealSize); }

void ViewTextBitmapPainter::DrawTextRuns(HDC dc, FieldRecord& record, const RECT& rect, const char* text) {
    tgview::DrawTextRuns(dc, record, rect, text);
}

void SetFocusedEntryField(int index) { g_focusedEntry = index; }
int FocusedEntryField() { return g_focusedEntry; }

int PaintPrintModeView(HDC hdc) {
    ModelState& m = Model();
    if (!m.fieldsExist || !App().mode) return 0;
    // The outline maps the context for an open label; mapping it again
    // would ask the display for its size once more (see the view's mapping).
    const bool mapped = tgview::PaintLabelOutline(hdc, 0);
    if (!m.table) return 1;
    auto* t = static_cast<FieldRecord*>(GlobalLock(m.table));
    if (!t) return 1;
    if (!mapped) tgview::SetLabelMapping(hdc, 0);
    tgview::SaveDcMapping(hdc);
    // Only the fields where the window is to be painted: a changed field
    // repaints itself, not the label.
    RECT area{};
    const bool clipped = PaintArea(hdc, area);
    for (int pass = 0; pass < 2; ++pass) {
        const bool preprintedPass = pass == 0;
        for (int i = 0; i < m.slotCount; ++i) {
            FieldRecord& r = t[i];
            if (!r.inUse || (clipped && !InArea(r, area))) continue;
            tgview::Driver().SetFieldPrintSide(r);
            bool preprinted = false;
            tgview::FieldPreprintedBit(r, &preprinted);
            if (preprinted == preprintedPass) {
                tgview::SetCurrentFieldPreprinted(preprinted);
                tgview::SetCurrentColorIndex(tgview::FieldColourIndex(r));
                const int saved = SaveDC(hdc);
                PaintOne(hdc, r, i, true);
                RestoreDC(hdc, saved);
            }
            // The focused entry's field shows inverted over everything before it.
            if (!preprintedPass && i == g_focusedEntry) {
                const RECT rect{r.left, r.top, r.right, r.bottom};
                InvertRect(hdc, &rect);
            }
        }
    }
    tgview::SetCurrentFieldPreprinted(false);
    GlobalUnlock(m.table);
    return 1;
}

}  // namespace tg
