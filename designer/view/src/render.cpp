#include "tg_app_state.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_view.h"

namespace tgview {
namespace {

constexpr int kPerMille = 1000;
// GDI under Wine takes bitmaps of any size and then faults drawing on them:
// sizes are bounded before a bitmap is made.
constexpr int kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;
constexpr int kClipboardMessage = 2;
constexpr int kClipboardErrorText = 18;

bool PictureSizeOk(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
           static_cast<long long>(w) * h <= kMaxPicturePixels;
}

// The view state a render points at its bitmap, put back as it was.
class ViewStateScope {
public:
    ViewStateScope()
        : app_(tg::App()),
          client_(app_.viewRect),
          viewMode_(app_.viewMode),
          panel_(Mapping().panelWidth),
          rulerW_(Mapping().rulerWidth),
          rulerH_(Mapping().rulerHeight),
          labelDevice_(Mapping().labelDevice),
          saved_(Mapping().saved),
          paint_(Paint()) {
        tg::OptionsRecord& o = tg::Options();
        flags_[0] = o.showCoordinates;
        flags_[1] = o.showCrossHair;
        flags_[2] = o.showGrid;
        flags_[3] = o.showRuler;
        flags_[4] = o.showFieldStatus;
        flags_[5] = o.showFieldBorder;
        o.showCoordinates = o.showCrossHair = o.showGrid = o.showRuler = o.showFieldStatus = o.showFieldBorder = 0;
        ++Mapping().busy;
        Mapping().panelWidth = 0;
        Mapping().rulerWidth = Mapping().rulerHeight = 0;
        app_.viewMode = kViewFit;
    }
    ~ViewStateScope() {
        tg::OptionsRecord& o = tg::Options();
        o.showCoordinates = flags_[0];
        o.showCrossHair = flags_[1];
        o.showGrid = flags_[2];
        o.showRuler = flags_[3];
        o.showFieldStatus = flags_[4];
        o.showFieldBorder = flags_[5];
        app_.viewRect = client_;
        app_.viewMode = viewMode_;
        Mapping().panelWidth = panel_;
        Mapping().rulerWidth = rulerW_;
        Mapping().rulerHeight = rulerH_;
        Mapping().labelDevice = labelDevice_;
        Mapping().saved = saved_;
        Paint() = paint_;
        --Mapping().busy;
    }
    ViewStateScope(const ViewStateScope&) = delete;
    ViewStateScope& operator=(const ViewStateScope&) = delete;

private:
    tg::AppState& app_;
    tg::Rect32 client_;
    std::uint32_t viewMode_;
    int panel_;
    std::int16_t rulerW_, rulerH_;
    RECT labelDevice_;
    SavedMapping saved_;
    PaintState paint_;
    std::uint32_t flags_[6];
};

// A memory context with a bitmap compatible with dc, selected until the
// bitmap is taken.
class PictureContext {
public:
    PictureContext(HDC dc, int w, int h) {
        if (!PictureSizeOk(w, h)) return;
        mem_ = CreateCompatibleDC(dc);
        bitmap_ = mem_ ? CreateCompatibleBitmap(dc, w, h) : nullptr;
        if (bitmap_) old_ = SelectObject(mem_, bitmap_);
    }
    ~PictureContext() {
        if (old_) SelectObject(mem_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (mem_) DeleteDC(mem_);
    }
    PictureContext(const PictureContext&) = delete;
    PictureContext& operator=(const PictureContext&) = delete;
    bool ok() const { return bitmap_ != nullptr; }
    HDC dc() const { return mem_; }
    HBITMAP Take() {
        SelectObject(mem_, old_);
        old_ = nullptr;
        HBITMAP b = bitmap_;
        bitmap_ = nullptr;
        return b;
    }

private:
    HDC mem_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

RECT FitRectToAspect(const RECT& size, const RECT& aspect) {
    long long w = size.right - size.left, h = size.bottom - size.top;
    const long long a = aspect.right - aspect.left, b = aspect.bottom - aspect.top;
    if (a <= 0 || b <= 0) return size;
    if (a <= b) {
        const long long r = b * kPerMille / a;
        const long long fw = r ? h * kPerMille / r : w;
        if (fw > w) h = r * w / kPerMille;
        else w = fw;
    } else {
        const long long r = a * kPerMille / b;
        const long long fh = r ? w * kPerMille / r : h;
        if (fh > h) w = r * h / kPerMille;
        else h = fh;
    }
    return RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
}

HBITMAP RenderLabelToBitmap(HWND hwnd, HDC hdc, const RECT& aspect, int renderFlag) {
    if (!hdc) return nullptr;
    const tg::Rect32 c = tg::App().viewRect;
    const RECT fitted = FitRectToAspect(RECT{0, 0, c.right - c.left, c.bottom - c.top}, aspect);
    SetMapMode(hdc, MM_TEXT);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    PictureContext picture(hdc, fitted.right, fitted.bottom);
    if (!picture.ok()) return nullptr;
    PatBlt(picture.dc(), 0, 0, fitted.right, fitted.bottom, WHITENESS);
    {
        ViewStateScope scope;
        tg::App().viewRect = tg::Rect32{0, 0, fitted.right, fitted.bottom};
        Mapping().labelDevice = fitted;
        Paint().renderToBitmap = renderFlag != 0;
        SetLabelMapping(picture.dc(), kViewFit);
        SaveDcMapping(picture.dc());
        PaintLabelView(hwnd, picture.dc(), fitted);
    }
    return picture.Take();
}

HBITMAP RenderFieldToBitmap(int index, const RECT& rect, COLORREF background) {
    tg::ModelState& m = tg::Model();
    if (!tg::Doc().labelOpen || !m.table || index < 0 || index >= m.slotCount) return nullptr;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!PictureSizeOk(w, h)) return nullptr;
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return nullptr;
    tg::FieldRecord& rec = t[index];
    const RECT kept{rec.left, rec.top, rec.right, rec.bottom};
    const std::uint16_t keptW = m.settings.width, keptL = m.settings.height;
    const std::uint16_t setupW = tg::Doc().setup.width, setupL = tg::Doc().setup.height;
    const std::uint8_t setupFlags = tg::Doc().setup.flags;
    const int fw = kept.right - kept.left, fh = kept.bottom - kept.top;
    rec.left = 0;
    rec.top = 0;
    rec.right = fw;
    rec.bottom = fh;
    m.settings.width = tg::Doc().setup.width = static_cast<std::uint16_t>(std::max(fw, 1));
    m.settings.height = tg::Doc().setup.height = static_cast<std::uint16_t>(std::max(fh, 1));
    tg::Doc().setup.flags = static_cast<std::uint8_t>(setupFlags & ~tg::kLabelTwoSided);
    HWND main = tg::App().mainWindow;
    HDC dc = GetDC(main);
    HBITMAP result = nullptr;
    if (dc) {
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        PictureContext picture(dc, w, h);
        if (picture.ok()) {
            HBRUSH brush = CreateSolidBrush(background);
            const RECT all{0, 0, w, h};
            FillRect(picture.dc(), &all, brush);
            DeleteObject(brush);
            {
                ViewStateScope scope;
                tg::App().viewRect = tg::Rect32{0, 0, w, h};
                Mapping().labelDevice = all;
                Paint().renderToBitmap = true;
                Paint().onlySingle = true;
                Paint().skipSingle = false;
                Paint().singleField = index;
                SetLabelMapping(picture.dc(), kViewFit);
                SaveDcMapping(picture.dc());
                DrawFieldsClipped(picture.dc(), all);
            }
            result = picture.Take();
        }
        ReleaseDC(main, dc);
    }
    m.settings.width = keptW;
    m.settings.height = keptL;
    tg::Doc().setup.width = setupW;
    tg::Doc().setup.height = setupL;
    tg::Doc().setup.flags = setupFlags;
    tg::FieldRecord* again = tg::FieldTableAddress();
    tg::FieldRecord& back = again ? again[index] : rec;
    back.left = kept.left;
    back.top = kept.top;
    back.right = kept.right;
    back.bottom = kept.bottom;
    tg::FieldTableUnlock(m.table);
    return result;
}

void CopyLabelPictureToClipboard(HWND hwnd, HDC hdc, const RECT& aspect, int frameFlag) {
    HBITMAP bitmap = RenderLabelToBitmap(hwnd, hdc, aspect, frameFlag ? 0 : 1);
    if (!bitmap) return;
    if (!OpenClipboard(hwnd)) {
        DeleteObject(bitmap);
        tg::ModelShellServices().ShowMessage(kClipboardMessage, kClipboardErrorText);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_BITMAP, bitmap)) {
        DeleteObject(bitmap);
        CloseClipboard();
        tg::ModelShellServices().ShowMessage(kClipboardMessage, kClipboardErrorText);
        return;
    }
    CloseClipboard();
}

}  // namespace tgview
