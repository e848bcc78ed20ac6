// DITHER: the brightness and the matrix of the current dither settings,
// with the pending picture dithered live in a preview window.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tg_app_state.h"
#include "tg_dither.h"
#include "tg_graphic_dialog.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_pasted_picture.h"
#include "tg_picture_res.h"
#include "tg_text_ids.h"

namespace tgview {

namespace {

// The scroll bar works from 0 to twice the greatest brightness, because the brightness is signed
// and the bar starts at 0.
constexpr int kScrollRange = 2 * tg::kMaxBrightness;  // position = brightness + 255
constexpr int kLineStep = 1, kPageStep = 15;
constexpr int kPreviewMargin = 5;
constexpr char kPreviewClass[] = "TagdeskDitherPreview";

const tg::DialogTextPair kTexts[] = {{0, tg::IDS_DITHER_HEADING}, {IDC_DITHER_KEEPSIZE, tg::IDS_DITHER_KEEPORISIZE}, {0, 0}};

struct MatrixButton {
    int id;
    std::uint8_t flag;
};
// Init, CheckedMatrix and the click handler all walk this table. A further matrix needs a row here
// and its own case label in DitherDialogMessage.
constexpr MatrixButton kMatrices[] = {{IDC_DITHER_4X4, tg::kDitherMatrix4},
                                      {IDC_DITHER_6X6, tg::kDitherMatrix6},
                                      {IDC_DITHER_8X8, tg::kDitherMatrix8},
                                      {IDC_DITHER_10X10, tg::kDitherMatrix10}};

// Signed working value of the open dialog. The stored settings keep magnitude and sign apart, so
// it is split up again only on OK.
int g_brightness = 0;
// Null while no preview exists, which includes a failed creation; the code that invalidates or
// destroys the window tests it first.
HWND g_preview = nullptr;

void PaintPreview(HWND window) {
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint must run even with no picture pending: they validate the window, and
    // without them Windows would send WM_PAINT again and again.
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const PendingPicture& pending = Pending();
    if (pending.bitmap && client.right > 0 && client.bottom > 0) {
        // Dithered afresh at the client size on each paint, so a new brightness needs only an
        // InvalidateRect. The resulting bitmap belongs to this function and is deleted after
        // drawing.
        HBITMAP dithered = tg::DitherBitmap(pending.bitmap, client.right, client.bottom, g_brightness, pending.palette);
        if (dithered) {
            tg::DrawBitmapFitted(dc, client, dithered, client.right, client.bottom, nullptr);
            DeleteObject(dithered);
        }
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK PreviewProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PaintPreview(window);  // the dithers give null rather than throw
        return 0;
    }
    // Claims the background as erased. PaintPreview fills the whole client area white itself, and
    // a separate erase would only flicker.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcA(window, msg, wp, lp);
}

void CreatePreview(HWND d) {
    // The window class outlives the dialog, so a second opening must not depend on registering it
    // again; an already existing class counts as success.
    static bool registered = false;
    HINSTANCE instance = tg::Program().instance;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PreviewProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kPreviewClass;
        registered = RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    ShowWindow(GetDlgItem(d, IDC_DITHER_PREVIEWPLACE), SW_HIDE);
    RECT client{}, scroll{};
    GetClientRect(d, &client);
    GetWindowRect(GetDlgItem(d, IDC_DITHER_BRIGHTNESS), &scroll);
    // GetWindowRect answers in screen coordinates, while the child window below is placed in the
    // dialog's client coordinates.
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&scroll), 2);
    const int w = std::max(1L, client.right - 2 * kPreviewMargin);
    // The preview fills the space above the scroll bar with a margin at both ends: a bar at 200
    // gives a height of 190, from 5 to 195. A very small dialog still yields 1, not a negative
    // size.
    const int h = std::max(1L, scroll.top - 2 * kPreviewMargin);
    g_preview = CreateWindowExA(WS_EX_CLIENTEDGE, kPreviewClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                kPreviewMargin, kPreviewMargin, w, h, d, nullptr, instance, nullptr);
}

void ShowBrightness(HWND d) {
    char text[16];
    std::snprintf(text, sizeof text, "(%d)", g_brightness);
    SetDlgItemTextA(d, IDC_DITHER_VALUE, text);
    SetScrollPos(GetDlgItem(d, IDC_DITHER_BRIGHTNESS), SB_CTL, g_brightness + tg::kMaxBrightness, TRUE);
    if (g_preview) InvalidateRect(g_preview, nullptr, FALSE);
}

void Init(HWND d) {
    tg::LocaliseDialog(d, kTexts);
    CreatePreview(d);
    // The settings are replaced by their effective form before anything is read from them, so
    // controls, preview and stored state start from the same values.
    const tg::DitherSettings s = tg::EffectiveDitherSettings(tg::CurrentDitherSettings());
    tg::CurrentDitherSettings() = s;
    g_brightness = tg::SignedBrightness(s);
    // The range has to be set before ShowBrightness sets the position, since a scroll bar confines
    // its position to the current range.
    SetScrollRange(GetDlgItem(d, IDC_DITHER_BRIGHTNESS), SB_CTL, 0, kScrollRange, FALSE);
    CheckDlgButton(d, IDC_DITHER_KEEPSIZE, s.flags & tg::kDitherKeepSize ? BST_CHECKED : BST_UNCHECKED);
    for (const MatrixButton& m : kMatrices)
        CheckDlgButton(d, m.id, s.flags & m.flag ? BST_CHECKED : BST_UNCHECKED);
    ShowBrightness(d);
}

// Gives the flag of the first checked button in table order, or 0 when none is checked.
std::uint8_t CheckedMatrix(HWND d) {
    for (const MatrixButton& m : kMatrices)
        if (IsDlgButtonChecked(d, m.id) == BST_CHECKED) return m.flag;
    return 0;
}

void Close(HWND d, INT_PTR result) {
    // g_preview is cleared along with the window, so that nothing invalidates a dead handle and
    // the next opening starts from null.
    if (g_preview) DestroyWindow(g_preview);
    g_preview = nullptr;
    EndDialog(d, result);
}

}  // namespace

// Only the sign of the brightness enters the flags: 100 sets the positive flag, while -100 and 0
// leave it clear. The magnitude is stored separately by the caller.
std::uint8_t DitherFlagsFrom(int brightness, bool checkBox, std::uint8_t matrixFlag) {
    std::uint8_t flags = matrixFlag;
    if (brightness > 0) flags |= tg::kDitherPositive;
    if (checkBox) flags |= tg::kDitherKeepSize;
    return flags;
}

// Works purely on scroll positions, without touching the control. From 505 a page to the right
// gives 520, which the clamp brings back to 510, the brightness 255.
int DitherScrollPosition(int position, int code, int thumb) {
    switch (code) {
    case SB_LINELEFT: position -= kLineStep; break;
    case SB_LINERIGHT: position += kLineStep; break;
    case SB_PAGELEFT: position -= kPageStep; break;
    case SB_PAGERIGHT: position += kPageStep; break;
    case SB_LEFT: position = 0; break;
    case SB_RIGHT: position = kScrollRange; break;
    case SB_THUMBPOSITION: position = thumb; break;
    default: break;  // dragging the thumb waits for its release
    }
    return std::clamp(position, 0, kScrollRange);
}

namespace {

INT_PTR DitherDialogMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        Init(dialog);
        return TRUE;
    case WM_HSCROLL:
        // For a scroll bar control lp carries its handle; a scroll message from elsewhere falls
        // through as not handled.
        if (reinterpret_cast<HWND>(lp) == GetDlgItem(dialog, IDC_DITHER_BRIGHTNESS)) {
            const int position =
                DitherScrollPosition(g_brightness + tg::kMaxBrightness, LOWORD(wp), static_cast<short>(HIWORD(wp)));
            g_brightness = position - tg::kMaxBrightness;
            ShowBrightness(dialog);
            return TRUE;
        }
        break;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_DITHER_4X4:
        case IDC_DITHER_6X6:
        case IDC_DITHER_8X8:
        case IDC_DITHER_10X10:
            for (const MatrixButton& m : kMatrices)
                if (m.id == LOWORD(wp)) {
                    // A click puts the matrix flag alone into the flags; OK later rebuilds the
                    // complete set from all the controls.
                    tg::CurrentDitherSettings().flags = m.flag;
                    tg::WorkingBlock(tg::kKindBitmap).picture.ditherOptions = m.flag;
                }
            if (g_preview) InvalidateRect(g_preview, nullptr, FALSE);
            return TRUE;
        case IDOK: {
            tg::DitherSettings& s = tg::CurrentDitherSettings();
            s.flags = DitherFlagsFrom(g_brightness, IsDlgButtonChecked(dialog, IDC_DITHER_KEEPSIZE) == BST_CHECKED,
                                      CheckedMatrix(dialog));
            // The magnitude is at most 255 and so fits the byte; its sign has already gone into
            // the flags above.
            s.brightness = static_cast<std::uint8_t>(std::abs(g_brightness));
            tg::PictureKindData& working = tg::WorkingBlock(tg::kKindBitmap).picture;
            // The working bitmap block gets the same pair of values, so that it agrees with the
            // current dither settings.
            working.ditherOptions = s.flags;
            working.ditherValue = s.brightness;
            Close(dialog, 1);
            return TRUE;
        }
        case IDCANCEL: Close(dialog, 0); return TRUE;
        default: break;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK DitherDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    // A C++ exception must not travel through the Windows code that calls this procedure, so it
    // ends here as a message not handled.
    try {
        return DitherDialogMessage(dialog, msg, wp, lp);
    } catch (...) {
        return FALSE;
    }
}

INT_PTR RunDitherDialog(HWND owner) {
    // Only the 1 that OK passes to Close counts as accepted; cancelling and any other result of
    // the call become 0.
    return tg::DialogBoxNested(tg::Program().instance, "DITHER", owner, DitherDialogProc, 0) == 1 ? 1 : 0;
}

}  // namespace tgview
